#pragma once

#include <string_view>

namespace operations {

// The number a box or a text column holds, blanks trimmed; 0 when it does not start with one.
int numeroDoTexto(std::string_view texto);

}  // namespace operations
