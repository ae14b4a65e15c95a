#pragma once

#include "cte/builders/contexto_construcao.h"

namespace cte::builders {

// Builds one model 57 CT-e from the current row of the bill-of-lading query (either back-end)
// and leaves it as the last document of the list (the only one unless a lot is being built).
// Returns normally whatever happens: a problem that blocks the transmission is in
// UltimaMensagem, and an abandoned or failed build adds its error text to the memo and leaves
// the partly filled document in the list.
void GerarCTe2(ContextoConstrucao& contexto);

}  // namespace cte::builders
