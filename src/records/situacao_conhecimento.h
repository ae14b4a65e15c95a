#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "db/backend.h"
#include "db/banco.h"

// The bill's state on SICRTC beyond its authorisation: "X" kept in contingency, "A" once a
// kept CT-e is authorised. Database failures are thrown as db::Error.
namespace records {

// SICRTC.SITUAC_CTE := `situacao`.
void marcarSituacao(db::Backend& banco, db::Banco tipo, std::string_view numero,
                    std::string_view serie, std::string_view situacao);

// An FS-DA CT-e signed and kept: SITUAC_CTE "X", its key in CH_CTE and the contingency key in
// CH_CTE_CON.
void marcarContingencia(db::Backend& banco, db::Banco tipo, std::string_view numero,
                        std::string_view serie, std::string_view chave,
                        std::string_view chaveContingencia);

// The manifest (MDF-e) carrying the bill, SICRTC.NO_MDFE trimmed; nothing when the bill has no
// row.
std::optional<std::string> manifestoDoConhecimento(db::Backend& banco, db::Banco tipo,
                                                   std::string_view numero, std::string_view serie);

}  // namespace records
