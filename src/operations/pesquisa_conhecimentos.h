#pragma once

#include <optional>
#include <string>

#include "cte/build/consultas_conhecimento.h"
#include "db/backend.h"
#include "ui/port/selection_window.h"

// The search window (F8) of the number boxes of the protocol, regeneration and lot reprint
// windows: the bills of lading that are not voided, newest first.
namespace operations {

enum class FiltroPesquisa {
    NaoTransmitidos,  // without a registration row (the protocol consultation)
    Transmitidos,     // with one (regeneration, lot reprint)
};

struct ConhecimentoEscolhido {
    std::string numero;
    std::string serie;
};

// "number-series": the text before the first "-" is the number, the rest the series.
ConhecimentoEscolhido separarEscolha(std::string_view escolha);

// The chosen bill; nothing when the user chose none. `vazia` tells whether there was nothing
// to choose from.
std::optional<ConhecimentoEscolhido> pesquisarConhecimentos(db::Backend& banco,
                                                            cte::build::Banco tipo,
                                                            ui::SelectionWindow& selecao,
                                                            FiltroPesquisa filtro,
                                                            bool* vazia = nullptr);

}  // namespace operations
