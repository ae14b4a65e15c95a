#pragma once

#include <string>

#include "db/backend.h"
#include "run/execucao.h"
#include "ui/port/janela_envio_lote.h"

// Operation 18, window "Enviar CT-e em Lote": the bills of a number range of one series built
// into one lot, sent together (or, in FS-DA contingency, signed and kept for operation 9), each
// authorised CT-e recorded as the single send records it, and a summary line per bill.
namespace operations {

using ui::FiltrosEnvioLote;

// "Confirmar": the whole lot, each authorised DACTE printed when `visualizarDACTE`. True when
// the window's boxes are to be cleared.
bool enviarLote(run::Execucao& execucao, const FiltrosEnvioLote& filtros, bool visualizarDACTE);

// The window until the user closes it; then the run ends.
void operacaoEnvioLote(run::Execucao& execucao, ui::JanelaEnvioLote& janela);

}  // namespace operations
