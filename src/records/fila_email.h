#pragma once

#include <string_view>

#include "db/backend.h"
#include "db/banco.h"

// The mail queue CTEENV: one row per CT-e naming its recipients, read by the separate mailer
// program, which owns the row afterwards.
namespace records {

// Queues the CT-e with STATUS "N" after removing every "*" from the list. CODIGO is the number
// of rows + 1 on DBF and the highest CODIGO + 1 on Firebird (1 for an empty table);
// CODIGO_CTE the number zero-filled to 9, SERIE_CTE the series as given, CHAVE_CTE the key.
// DBF queues nothing for a blank list; Firebird queues the row anyway. Database failures are
// thrown.
void enfileirarEmail(db::Backend& banco, db::Banco tipo, std::string_view numero,
                     std::string_view serie, std::string_view destinatarios,
                     std::string_view chave);

// Whether the queue holds a row for the registration's number and series (as SICTEREG keeps
// them).
bool emailNaFila(db::Backend& banco, std::string_view codigoRegistro,
                 std::string_view serieRegistro);

}  // namespace records
