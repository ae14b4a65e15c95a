#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "db/backend.h"
#include "cte-tool/empresa_demo/empresa_demo.h"

// The demo company as a Firebird database holds it: every host table and the same rows as
// the DBF installation (the registration's CHAVE_CTE in the Firebird convention), written
// through bound parameters only.
namespace demo {

// Inserts the rows of every table into a database that already has the tables; returns the
// rows written per table.
std::map<std::string, std::uint64_t> insereLinhas(Backend& banco, const EmpresaDemo& empresa);

// Creates the database at `caminho` (a local file or "servidor:/caminho"), its tables and rows.
std::map<std::string, std::uint64_t> gravaBancoFirebird(const std::string& caminho,
                                                        const std::string& usuario,
                                                        const std::string& senha,
                                                        const EmpresaDemo& empresa);

}  // namespace demo
