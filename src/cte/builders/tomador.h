#pragma once

#include "cte/builders/contexto_construcao.h"
#include "cte/model/ide.h"

// The taker of a model 57 CT-e: toma03 by the first letter of FAT_CONS, indIEToma by that
// party's contributor flag, and toma4 for a taker who is none of the four parties.
namespace cte::builders {

void preencherTomador(ContextoConstrucao& contexto, model::Ide& ide);

// The tax status of a contributor flag: "S"/"1" contributor, "N"/"2" exempt, else none.
model::IndIEDest indicadorIE(std::string_view flag);

}  // namespace cte::builders
