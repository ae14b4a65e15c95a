#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/execution.h"
#include "db/backend.h"
#include "dacte/carta_correcao_impressa.h"

namespace operations {

// The printed letter's data for a key and correction number: its items (ordered by group,
// descending) with the CT-e's registration and bill and the parties of the bill. Nothing
// when the letter has no item joined to both. The emitter is the caller's.
std::optional<dacte::CartaCorrecaoImpressa> consultaCartaCorrecao(db::Backend& banco,
                                                                  std::string_view chave,
                                                                  int nroCor);

// Shows the letter in the preview, then exports it without a dialog to `arquivoPdf`. A letter
// without rows raises a runtime_error "Registro não encontrado"; a file that cannot be
// written raises report::ReportError naming it.
void imprimirCartaCorrecao(app::Execucao& execucao, std::string_view chave, int nroCor,
                           const std::string& arquivoPdf);

}  // namespace operations
