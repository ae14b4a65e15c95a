#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Starts `program` with `arguments` (no shell: nothing in them is interpreted). With `wait`,
// returns the program's exit status (-1 when a signal ended it); otherwise 0 once it has
// started. A name without '/' is searched in PATH. Throws
// std::runtime_error with a Portuguese message when the program cannot be started.
int startProgram(const std::string& program, const std::vector<std::string>& arguments, bool wait);

}  // namespace platform
