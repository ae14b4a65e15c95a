#pragma once

#include <string>
#include <vector>

// Each subcommand of cte-tool: takes the words after its name, prints its result, returns the
// exit status (0 done, 1 the check failed, 2 the call was wrong).
namespace cte_tool {

using Argumentos = std::vector<std::string>;

}  // namespace cte_tool
