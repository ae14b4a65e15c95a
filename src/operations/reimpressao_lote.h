#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "run/execucao.h"
#include "ui/port/janela_reimpressao_lote.h"
#include "ui/port/message_window.h"

// Operation 19, window "Reimpressão em Lote": the DACTE of every authorised, not cancelled
// CT-e of a date range and/or a number range printed again from the stored XML.
namespace operations {

using ui::FiltrosReimpressao;

// The last day of the month of a "dd/mm/yyyy" date, in the same form; nothing for a text that
// is no date.
std::optional<std::string> ultimoDiaDoMes(std::string_view data);

// What leaving a box does (0 initial date, 1 final date, 2 initial number, 3 final number):
// the initial number is copied into the final one; the initial
// date sets the final date to the last day of its month; the final date and number are checked
// against the initial ones, with a warning. Returns the box the focus goes back to, if any.
std::optional<std::size_t> sairDoFiltro(FiltrosReimpressao& filtros, std::size_t caixa,
                                        ui::MessageWindow& mensagens);

// "Confirmar": prints the CT-e the filters find. True when the filters are to be cleared.
bool reimprimirLote(run::Execucao& execucao, const FiltrosReimpressao& filtros);

// The window until the user closes it; then the run ends.
void operacaoReimpressaoLote(run::Execucao& execucao, ui::JanelaReimpressaoLote& janela);

}  // namespace operations
