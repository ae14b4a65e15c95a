#pragma once

#include "cte/builders/contexto_construcao.h"
#include "cte/model/parties.h"

namespace cte::builders {

// The taker of a CT-e OS, taken from the recipient's columns. Blank fields are reported (the
// build goes on); a postal code SICEP does not know abandons the build.
void preencherTomadorOS(ContextoConstrucao& contexto, model::Toma& toma);

}  // namespace cte::builders
