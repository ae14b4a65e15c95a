#pragma once

#include <string>
#include <vector>

#include "cte/builders/contexto_construcao.h"
#include "run/execucao.h"

namespace operations {

// The builder's context for the run's bill: the run's operation, number, series and database,
// the settings, the component's document list and the local finishing of an FS-DA bill. `valores`
// and `memo` must outlive it; the numeric code and the lot number are left for the caller.
cte::builders::ContextoConstrucao contextoConstrucao(run::Execucao& execucao,
                                                     cte::builders::ComponenteCTe& valores,
                                                     std::vector<std::string>& memo);

// What one build left besides its document: the memo lines and the lot number it stored.
struct ResultadoConstrucao {
    std::vector<std::string> memo;
    std::string numeroLote;
};

// Runs `construir` (GerarCTe2 or GerarCTeOS) on the run's bill with the component's settings and
// keeps the form of emission the build decided for the rest of the run. With `envioEmLote` the
// document joins those already in the component's list.
ResultadoConstrucao construirDocumento(run::Execucao& execucao, const std::string& codigoNumerico,
                                       const std::string& lote, bool envioEmLote,
                                       void (*construir)(cte::builders::ContextoConstrucao&));

}  // namespace operations
