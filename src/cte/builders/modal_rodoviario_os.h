#pragma once

#include "cte/builders/contexto_construcao.h"
#include "cte/model/road_modal.h"

namespace cte::builders {

// rodoOS with the vehicle and its owner (the carrier). An intrastate service declares the state
// registration numbers of the emitter and of the carrier, an interstate one their chartering
// authorisations (TAF); a missing one abandons the build with the authority's rule (839 or 840).
void preencherRodoviarioOS(ContextoConstrucao& contexto, bool interestadual, model::RodoOS& rodo);

}  // namespace cte::builders
