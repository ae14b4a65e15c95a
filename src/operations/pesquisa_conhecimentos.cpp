// The F8 search of the operation windows: lists bills of lading to choose from.
#include "operations/pesquisa_conhecimentos.h"

#include <vector>

namespace operations {

ConhecimentoEscolhido separarEscolha(std::string_view escolha) {
    // Splits at the first dash: "123-1" gives "123" and "1", and a later dash would stay in the
    // series. Without a dash the whole text is the number and the series is empty.
    const auto traco = escolha.find('-');
    if (traco == std::string_view::npos) {
        return {std::string(escolha), {}};
    }
    return {std::string(escolha.substr(0, traco)), std::string(escolha.substr(traco + 1))};
}

std::optional<ConhecimentoEscolhido> pesquisarConhecimentos(db::Backend& banco, db::Banco tipo,
                                                            ui::SelectionWindow& selecao,
                                                            records::FiltroPesquisa filtro,
                                                            bool* vazia,
                                                            std::string_view seriePadrao) {
    const std::vector<std::string> opcoes =
        records::conhecimentosPesquisados(banco, tipo, filtro, seriePadrao);
    // Set before the window opens, so the caller can tell an empty list from a choice the user
    // declined.
    if (vazia != nullptr) {
        *vazia = opcoes.empty();
    }
    const std::optional<std::size_t> escolha =
        selecao.escolher("Pesquisa de Conhecimentos", opcoes);
    // The bounds test protects the indexing below: an index outside the list counts as no choice.
    if (!escolha || *escolha >= opcoes.size()) {
        return std::nullopt;
    }
    return separarEscolha(opcoes[*escolha]);
}

}  // namespace operations
