#pragma once

#include "run/execucao.h"

namespace operations {

// Operation 8: the certificate's expiry warning, then the CT-e's e-mail sent again to the
// recipients of the bill of lading.
void operacaoReenvioEmail(run::Execucao& execucao);

}  // namespace operations
