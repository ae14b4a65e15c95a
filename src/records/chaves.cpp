// Finds the records of one bill on either back-end by its number and series.
#include "records/chaves.h"

#include <fmt/format.h>

namespace records {

// Pairs WHERE fragments with parameter lists that must keep the same order, number before series.
std::string ondeConhecimento() {
    return fmt::format(" WHERE CODIGO_CRT = {0} AND SERIE_CRT = {0}", kTextoLivre);
}

std::vector<db::Value> chaveConhecimento(db::Banco tipo, std::string_view numero,
                                         std::string_view serie) {
    // Number 123 and series 1 give "000123" and "001" on DBF, "000123" and "1" on Firebird.
    return {ZerosEsquerda(numero, 6),
            tipo == db::Banco::Dbf ? ZerosEsquerda(serie, 3) : trim(serie)};
}

std::string ondeRegistro() {
    return fmt::format(" WHERE CODIGO_CTE = {0} AND SERIE_CTE = {0}", kTextoLivre);
}

std::vector<db::Value> chaveRegistro(std::string_view numero, std::string_view serie) {
    return {ZerosEsquerda(numero, 9), ZerosEsquerda(serie, 3)};
}

std::vector<db::Value> comChave(std::vector<db::Value> valores, std::vector<db::Value> chave) {
    for (db::Value& valor : chave) {
        // Key values go last because the WHERE placeholders follow those of SET.
        valores.push_back(std::move(valor));
    }
    return valores;
}

}  // namespace records
