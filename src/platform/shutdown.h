#pragma once

#include <functional>

namespace platform {

// Thrown by EncerrarPrograma and caught only in main(): unwinding closes files and
// connections on the way out. Not a std::exception, so ordinary handlers let it pass.
struct ProgramEnd {};

// Flush and commit steps that must run before the process ends, in the order registered.
void registerShutdownStep(std::function<void()> step);
void runShutdownSteps();

// Ends the run: main() runs the shutdown steps and the process exits with code 0.
[[noreturn]] void EncerrarPrograma();

}  // namespace platform
