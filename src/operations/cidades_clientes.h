#pragma once

#include <string>
#include <vector>

#include "db/backend.h"

namespace operations {

// The distinct, upper-cased, non-blank cities of the clients, alphabetically: what the city
// editors of the correction letter offer.
std::vector<std::string> cidadesDosClientes(db::Backend& banco);

}  // namespace operations
