#pragma once

#include "cte/builders/contexto_construcao.h"

namespace cte::builders {

// Builds one CT-e OS (model 67, other services: passengers, valuables, excess baggage) from the
// current row of the DBF bill-of-lading query, with the same lot and failure handling as
// GerarCTe2: a problem that blocks the transmission is in UltimaMensagem, and an abandoned build
// adds its error text to the memo and leaves the partly filled document in the list.
void GerarCTeOS(ContextoConstrucao& contexto);

}  // namespace cte::builders
