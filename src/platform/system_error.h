#pragma once

#include <string>

namespace platform {

// The reason behind an errno value in Portuguese, as the rest of the program speaks to the
// user; reasons without a translation fall back to the system's own text.
std::string descricaoErro(int numeroErro);

}  // namespace platform
