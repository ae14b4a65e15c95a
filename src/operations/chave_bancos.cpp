/*
 * Builds the WHERE texts and matching values that find a bill in its own table and in the CT-e
 * register. Each text goes with one value list, number first and series second; changing one order
 * without the other would look up the wrong row.
 */
#include "operations/chave_bancos.h"

#include <fmt/format.h>

namespace operations {

std::string semBrancos(std::string_view texto) {
    const auto inicio = texto.find_first_not_of(" \t\r\n");
    if (inicio == std::string_view::npos) {
        return {};
    }
    const auto fim = texto.find_last_not_of(" \t\r\n");
    return std::string(texto.substr(inicio, fim - inicio + 1));
}

std::string ondeConhecimento() {
    return fmt::format(" WHERE CODIGO_CRT = {0} AND SERIE_CRT = {0}", kTextoLivre);
}

std::vector<db::Value> chaveConhecimento(cte::builders::Banco tipo, std::string_view numero,
                                         std::string_view serie) {
    // Only the series depends on the database: width 3 on DBF, trimmed text elsewhere.
    return {ZerosEsquerda(numero, 6),
            tipo == cte::builders::Banco::Dbf ? ZerosEsquerda(serie, 3) : semBrancos(serie)};
}

std::string ondeRegistro() {
    return fmt::format(" WHERE CODIGO_CTE = {0} AND SERIE_CTE = {0}", kTextoLivre);
}

std::vector<db::Value> chaveRegistro(std::string_view numero, std::string_view serie) {
    return {ZerosEsquerda(numero, 9), ZerosEsquerda(serie, 3)};
}

}  // namespace operations
