#pragma once

#include <optional>
#include <string_view>

#include "db/backend.h"
#include "dacte/carta_correcao_impressa.h"

namespace records {

// The printed letter's data for a key and correction number: its items (ordered by group,
// descending) with the CT-e's registration and bill and the parties of the bill. Nothing
// when the letter has no item joined to both. The emitter is the caller's.
std::optional<dacte::CartaCorrecaoImpressa> consultaCartaCorrecao(db::Backend& banco,
                                                                  std::string_view chave,
                                                                  int nroCor);

}  // namespace records
