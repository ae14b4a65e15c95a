#include "operations/pesquisa_conhecimentos.h"

#include <vector>

#include "operations/chave_bancos.h"

namespace operations {

namespace {

std::string consulta(cte::builders::Banco tipo, FiltroPesquisa filtro) {
    if (tipo == cte::builders::Banco::Firebird) {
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

ConhecimentoEscolhido separarEscolha(std::string_view escolha) {
    const auto traco = escolha.find('-');
    if (traco == std::string_view::npos) {
        return {std::string(escolha), {}};
    }
    return {std::string(escolha.substr(0, traco)), std::string(escolha.substr(traco + 1))};
}

std::optional<ConhecimentoEscolhido> pesquisarConhecimentos(db::Backend& banco,
                                                            cte::builders::Banco tipo,
                                                            ui::SelectionWindow& selecao,
                                                            FiltroPesquisa filtro, bool* vazia,
                                                            std::string_view seriePadrao) {
    std::vector<db::Value> parametros;
    if (filtro == FiltroPesquisa::ParaEnvioEmLote && tipo == cte::builders::Banco::Dbf) {
        parametros.emplace_back(semBrancos(seriePadrao));
    }
    auto linhas = banco.select(consulta(tipo, filtro), parametros);
    std::vector<std::string> opcoes;
    while (linhas->next()) {
        opcoes.push_back(semBrancos(linhas->text("CODIGO_CRT")) + "-" +
                         semBrancos(linhas->text("SERIE_CRT")));
    }
    if (vazia != nullptr) {
        *vazia = opcoes.empty();
    }
    const std::optional<std::size_t> escolha =
        selecao.escolher("Pesquisa de Conhecimentos", opcoes);
    if (!escolha || *escolha >= opcoes.size()) {
        return std::nullopt;
    }
    return separarEscolha(opcoes[*escolha]);
}

}  // namespace operations
