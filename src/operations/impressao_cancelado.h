#pragma once

#include "run/execucao.h"

namespace operations {

// The cancellation notice of the run's bill: shown in the preview, then exported without a
// dialog into the company's "CTe/PDF/" folder as the key + "CAN.pdf". A bill without a
// registration raises a runtime_error with the text for the user; a file that cannot be
// written raises report::ReportError naming it.
void imprimirCancelado(run::Execucao& execucao);

}  // namespace operations
