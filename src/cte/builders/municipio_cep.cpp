// Finds a postal code's municipality in SICEP and tells the host's mark for abroad.
#include "cte/builders/municipio_cep.h"

#include "cte/builders/campos_linha.h"
#include "records/consultas_conhecimento.h"

namespace cte::builders {

bool cepDoExterior(std::string_view cep) {
    return cep.substr(0, 5) == "99999";
}

std::optional<Municipio> municipioDoCep(db::Backend& banco, std::string_view cep) {
    const records::LinhaConsulta consulta = records::municipioPorCep(banco, cep);
    if (!consulta.encontrado) {
        return std::nullopt;
    }
    const db::ResultSet& linha = *consulta.linha;
    return Municipio{inteiroObrigatorio(textoCampo(linha, "COMUNICIPI"), "COMUNICIPI"),
                     textoCampo(linha, "NOMUNICIPI"), textoCampo(linha, "ESTADO")};
}

}  // namespace cte::builders
