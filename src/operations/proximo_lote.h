#pragma once

#include <string>

#include "cte/builders/consultas_conhecimento.h"
#include "db/backend.h"

namespace operations {

// The lot number of the next submission: the highest SICTEREG.LOTE plus one. DBF: "1" when
// the table has no lot or the query fails. Firebird: "10" when the table has no lot; a
// database failure is thrown as db::Error.
std::string ProximoLote(db::Backend& banco, cte::builders::Banco tipo);

}  // namespace operations
