/*
 * Finds a municipality by postal code and tells apart the codes that begin with 99999.
 */
#include "cte/build/municipio_cep.h"

#include "cte/build/campos_linha.h"
#include "cte/build/consultas_conhecimento.h"

namespace cte::build {

bool cepDoExterior(std::string_view cep) {
    // Shorter text is compared whole without throwing, so "9999" is false and "99999-000" is true.
    return cep.substr(0, 5) == "99999";
}

std::optional<Municipio> municipioDoCep(db::Backend& banco, std::string_view cep) {
    const LinhaConsulta consulta = municipioPorCep(banco, cep);
    if (!consulta.encontrado) {
        return std::nullopt;
    }
    const db::ResultSet& linha = *consulta.linha;
    return Municipio{inteiroObrigatorio(textoCampo(linha, "COMUNICIPI"), "COMUNICIPI"),
                     textoCampo(linha, "NOMUNICIPI"), textoCampo(linha, "ESTADO")};
}

}  // namespace cte::build
