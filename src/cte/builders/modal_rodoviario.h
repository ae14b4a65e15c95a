#pragma once

#include "cte/builders/contexto_construcao.h"
#include "cte/model/cte.h"

// The road modal (rodo) of a model 57 CT-e: the carrier's RNTRC, the delivery forecast, CIOT,
// the vehicles of a full load and the driver.
namespace cte::builders {

// Without a delivery forecast where one is required, writes the memo line and abandons.
void preencherModalRodoviario(ContextoConstrucao& contexto, model::Rodo& rodo);

}  // namespace cte::builders
