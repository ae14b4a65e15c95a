#pragma once

#include <memory>
#include <string>
#include <vector>

#include "db/backend.h"
#include "db/firebird/cell.h"

namespace db::firebird {

// The rows of a SELECT, fetched whole while its read transaction was open, so that reading
// them holds no transaction and outlives the connection.
std::unique_ptr<ResultSet> makeFetchedResultSet(std::vector<std::string> columns,
                                                std::vector<std::vector<Cell>> rows);

}  // namespace db::firebird
