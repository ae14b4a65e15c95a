#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Starts `program` with `arguments` (no shell: nothing in them is interpreted). With `wait`,
// returns the program's exit status; otherwise 0 once it has started. Throws
// std::runtime_error with a Portuguese message when the program cannot be started.
int startProgram(const std::string& program, const std::vector<std::string>& arguments,
                 bool wait);

// Whether a process of this user runs an executable with this file name (ignoring case).
bool isProgramRunning(std::string_view executableName);

}  // namespace platform
