#pragma once

#include "cte/builders/contexto_construcao.h"
#include "cte/model/cte.h"

namespace cte::builders {

// Fills the steps of one model's document.
using PassosDocumento = void (*)(ContextoConstrucao&, model::CTe&);

// What every build does around its steps: stores the lot number, adds the document (the list is
// cleared first unless a lot is being built), runs `passos`, finishes an FS-DA bill locally, and
// turns any failure into a memo line, leaving the partly filled document in the list.
void construirDocumento(ContextoConstrucao& contexto, PassosDocumento passos);

}  // namespace cte::builders
