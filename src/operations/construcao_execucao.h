#pragma once

#include <string>
#include <vector>

#include "app/execution.h"
#include "cte/build/contexto_construcao.h"

namespace operations {

// The builder's context for the run's bill: the run's operation, number, series and database,
// the settings, the component's document list and the local finishing of an FS-DA bill. `valores`
// and `memo` must outlive it; the numeric code and the lot number are left for the caller.
cte::build::ContextoConstrucao contextoConstrucao(app::Execucao& execucao,
                                                  cte::build::ComponenteCTe& valores,
                                                  std::vector<std::string>& memo);

}  // namespace operations
