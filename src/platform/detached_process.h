#pragma once

#include <string>
#include <vector>

namespace platform {

// Starts `program` (a path) with `arguments` in a session of its own, its standard input and
// output on /dev/null, and does not wait: it outlives the caller and never holds the caller's
// terminal or pipes. No shell. Throws std::runtime_error with a Portuguese message when the
// program cannot be started.
void startDetached(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace platform
