#pragma once

#include <string_view>

#include "run/execucao.h"

namespace operations {

// The DACTE template of CT-e printed again from their stored XML, by the emission type of the
// bill: 5 (FS-DA) takes the contingency template `nome` of the program's Report folder, and its
// absence ends the run after the message; 1, 7 and 8 keep the run's template and say once per
// run that `nome` is missing; other types keep the template.
void escolherModeloContingencia(run::Execucao& execucao, std::string_view nome, int tipoEmissao);

}  // namespace operations
