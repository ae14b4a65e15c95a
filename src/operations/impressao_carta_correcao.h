#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "dacte/carta_correcao_impressa.h"
#include "db/backend.h"
#include "run/execucao.h"

namespace operations {

// Shows the letter in the preview, then exports it without a dialog to `arquivoPdf`. A letter
// without rows raises a runtime_error "Registro não encontrado"; a file that cannot be
// written raises report::ReportError naming it.
void imprimirCartaCorrecao(run::Execucao& execucao, std::string_view chave, int nroCor,
                           const std::string& arquivoPdf);

}  // namespace operations
