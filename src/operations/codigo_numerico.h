#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "cte/builders/consultas_conhecimento.h"
#include "db/backend.h"

// The numeric code (cCT) of a bill's access key is fixed once and kept in SICRTC.CHAVE_CTE
// (emission type digit + the 8 digits), so a retransmission after a rejection keeps its key.
namespace operations {

// SICRTC.CHAVE_CTE of the bill as stored (blank-padded on DBF); nothing when the bill has no
// row.
std::optional<std::string> lerChaveCTe(db::Backend& banco, cte::builders::Banco tipo,
                                       std::string_view numero, std::string_view serie);

// Writes SICRTC.CHAVE_CTE of the bill.
void gravarChaveCTe(db::Backend& banco, cte::builders::Banco tipo, std::string_view numero,
                    std::string_view serie, std::string_view chaveCte);

// The numeric code of the bill: characters 2 to 9 of a kept CHAVE_CTE; when none is kept, a
// new code from `novoCodigo`, kept at once as `tipoEmissao` + code. Nothing when the bill has
// no row. Database failures are thrown as db::Error.
std::optional<std::string> CodigoNumericoDoConhecimento(
    db::Backend& banco, cte::builders::Banco tipo, std::string_view numero, std::string_view serie,
    std::string_view tipoEmissao, const std::function<std::string()>& novoCodigo);

}  // namespace operations
