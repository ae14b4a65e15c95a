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

// Whether a process of this user, the caller included, runs an executable with this file name
// (ignoring case): the name of the executable file, or that of its first argument, which is
// what a program run through an interpreter such as Wine shows ("C:\QV\QVMAIL.EXE").
bool isProgramRunning(std::string_view executableName);

}  // namespace platform
