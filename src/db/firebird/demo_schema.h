#pragma once

#include <string>

#include "db/backend.h"
#include "db/tables.h"

// The host's tables as a Firebird database has them, for the demo company and the tests.
namespace db::firebird {

// "CREATE TABLE ..." for one table.
std::string comandoCriacao(const TabelaHost& tabela);

// Creates every host table in an empty database; each one is committed.
void criaTabelasDemo(Backend& banco);

}  // namespace db::firebird
