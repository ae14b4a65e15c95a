#pragma once

#include <string_view>

#include "cte/builders/consultas_conhecimento.h"
#include "db/backend.h"

namespace operations {

// Keeps the last answer of the authority on the bill: SICRTC.CTE_CD_RET (the status code as
// text) and SICRTC.CTE_RECIBO. Database failures are thrown as db::Error.
void GravaCodigoRetornoWS_SICRTC(db::Backend& banco, cte::builders::Banco tipo,
                                 std::string_view numero, std::string_view serie,
                                 std::string_view recibo, int codigoStatus);

}  // namespace operations
