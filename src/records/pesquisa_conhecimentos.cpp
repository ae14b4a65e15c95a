// Lists the bills the number boxes' search offers.
#include "records/pesquisa_conhecimentos.h"

#include "records/chaves.h"

namespace records {

namespace {

std::string consulta(db::Banco tipo, FiltroPesquisa filtro) {
    if (tipo == db::Banco::Firebird) {
        return filtro == FiltroPesquisa::ParaEnvioEmLote
                   // A bill never sent may hold no state at all.
                   ? "SELECT CODIGO_CRT, SERIE_CRT FROM SICRTC WHERE SITUAC_CTE IS NULL OR "
                     "SITUAC_CTE = '' OR SITUAC_CTE = 'X' ORDER BY CODIGO_CRT DESC"
                   : "SELECT CODIGO_CRT, SERIE_CRT FROM SICRTC WHERE SITUAC_CTE = 'A' ORDER BY "
                     "CODIGO_CRT DESC";
    }
    return std::string("SELECT CODIGO_CRT, SERIE_CRT FROM SICRTC WHERE ") +
           (filtro == FiltroPesquisa::Transmitidos ? "" : "NOT ") +
           "EXISTS (SELECT 1 FROM SICTEREG WHERE CODIGO_CTE = '000' || SICRTC.CODIGO_CRT AND "
           "SERIE_CTE = SICRTC.SERIE_CRT) AND (SITUAC_CTE IS NULL OR SITUAC_CTE <> 'I') " +
           (filtro == FiltroPesquisa::ParaEnvioEmLote ? "AND TRIM(SERIE_CRT) = ? " : "") +
           "ORDER BY CODIGO_CRT DESC, SERIE_CRT DESC";
}

}  // namespace

std::vector<std::string> conhecimentosPesquisados(db::Backend& banco, db::Banco tipo,
                                                  FiltroPesquisa filtro,
                                                  std::string_view seriePadrao) {
    std::vector<db::Value> parametros;
    if (filtro == FiltroPesquisa::ParaEnvioEmLote && tipo == db::Banco::Dbf) {
        parametros.emplace_back(trim(seriePadrao));
    }
    auto linhas = banco.select(consulta(tipo, filtro), parametros);
    std::vector<std::string> opcoes;
    while (linhas->next()) {
        opcoes.push_back(trim(linhas->text("CODIGO_CRT")) + "-" + trim(linhas->text("SERIE_CRT")));
    }
    return opcoes;
}

}  // namespace records
