#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

// Writes the bytes into a new file of its own beside the target (mkstemp), makes them durable
// and renames them over it, so a reader never sees half a file and a failure or a crash leaves
// the old one. Throws std::runtime_error "Não foi possível gravar o arquivo ...".
void writeFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace platform
