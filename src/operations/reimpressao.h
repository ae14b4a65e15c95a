#pragma once

#include "run/execucao.h"

namespace operations {

// Operation 5: the DACTE of the run's authorised CT-e printed again from its stored XML, with
// its PDF in the company's "CTe/PDF/" folder, or the cancellation notice of a cancelled one;
// the run then ends. A CT-e never registered, or whose XML is missing, is told in the
// "Impressão CTe" window and ends the run; one not yet sent leaves its message in the memo.
void imprimiPDF(run::Execucao& execucao);

}  // namespace operations
