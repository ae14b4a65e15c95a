#pragma once

#include "cte/builders/contexto_construcao.h"
#include "cte/model/cte.h"

#include <string>

// Value of the service and taxes of a CT-e OS (model 67): no components, the amount receivable
// net of the federal retentions, and the retentions in their own group and in the text for the
// tax authority.
namespace cte::builders {

// vPrest, ICMS, final-consumer sharing, approximate tax burden with its taxpayer field,
// infTribFed and infAdFisco. An empty CST_ICMS abandons the build after vPrest.
void preencherValoresEImpostosOS(ContextoConstrucao& contexto, model::CTe& cte);

// The retained taxes greater than 0, in the order INSS, PIS, COFINS, IR, CSLL; each piece but
// the INSS one starts with " - ", whichever comes first.
std::string textoRetencoes(const db::ResultSet& linha);

}  // namespace cte::builders
