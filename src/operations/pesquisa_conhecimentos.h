#pragma once

#include <optional>
#include <string>

#include "cte/builders/consultas_conhecimento.h"
#include "db/backend.h"
#include "ui/port/selection_window.h"

// The search window (F8) of the number boxes of the protocol, regeneration, lot reprint and lot
// send windows: the bills of lading that are not voided, newest first.
namespace operations {

enum class FiltroPesquisa {
    NaoTransmitidos,  // without a registration row (the protocol consultation)
    Transmitidos,     // with one (regeneration, lot reprint)
    ParaEnvioEmLote,  // DBF: not transmitted, of the company's series; Firebird: not authorised
};

struct ConhecimentoEscolhido {
    std::string numero;
    std::string serie;
};

// "number-series": the text before the first "-" is the number, the rest the series.
ConhecimentoEscolhido separarEscolha(std::string_view escolha);

// The chosen bill; nothing when the user chose none. `vazia` tells whether there was nothing
// to choose from. `seriePadrao` is the company's series (DADOSSIS.SERIE_CRT) the lot send's DBF
// list keeps to.
std::optional<ConhecimentoEscolhido> pesquisarConhecimentos(
    db::Backend& banco, cte::builders::Banco tipo, ui::SelectionWindow& selecao, FiltroPesquisa filtro,
    bool* vazia = nullptr, std::string_view seriePadrao = {});

}  // namespace operations
