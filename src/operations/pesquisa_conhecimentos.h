#pragma once

#include <optional>
#include <string>

#include "db/backend.h"
#include "records/pesquisa_conhecimentos.h"
#include "ui/port/selection_window.h"

// The search window (F8) of the number boxes of the protocol, regeneration, lot reprint and lot
// send windows: the bills of lading that are not voided, newest first.
namespace operations {

struct ConhecimentoEscolhido {
    std::string numero;
    std::string serie;
};

// "number-series": the text before the first "-" is the number, the rest the series.
ConhecimentoEscolhido separarEscolha(std::string_view escolha);

// The chosen bill; nothing when the user chose none. `vazia` tells whether there was nothing
// to choose from. `seriePadrao` is the company's series (DADOSSIS.SERIE_CRT) the lot send's DBF
// list keeps to.
std::optional<ConhecimentoEscolhido> pesquisarConhecimentos(db::Backend& banco, db::Banco tipo,
                                                            ui::SelectionWindow& selecao,
                                                            records::FiltroPesquisa filtro,
                                                            bool* vazia = nullptr,
                                                            std::string_view seriePadrao = {});

}  // namespace operations
