#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "db/backend.h"
#include "db/banco.h"

// The numeric code (cCT) of a bill's access key is fixed once and kept in SICRTC.CHAVE_CTE
// (emission type digit + the 8 digits), so a retransmission after a rejection keeps its key.
namespace records {

// The numeric code of the bill: characters 2 to 9 of a kept CHAVE_CTE; when none is kept, a
// new code from `novoCodigo`, kept at once as `tipoEmissao` + code. Nothing when the bill has
// no row. Database failures are thrown as db::Error.
std::optional<std::string> codigoNumerico(db::Backend& banco, db::Banco tipo,
                                          std::string_view numero, std::string_view serie,
                                          std::string_view tipoEmissao,
                                          const std::function<std::string()>& novoCodigo);

}  // namespace records
