#pragma once

#include <string>

#include "db/backend.h"
#include "db/banco.h"

namespace records {

// The lot number of the next submission: the highest SICTEREG.LOTE plus one. DBF: "1" when
// the table has no lot or the query fails. Firebird: "10" when the table has no lot; a
// database failure is thrown as db::Error.
std::string proximoLote(db::Backend& banco, db::Banco tipo);

// The number of the next lot of a lot send: the highest numeric SICTEREG.LOTE plus one; 1 for
// a table without lots. Database failures are thrown as db::Error.
int proximoLoteDoEnvio(db::Backend& banco);

}  // namespace records
