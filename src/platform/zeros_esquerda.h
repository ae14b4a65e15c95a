#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Trims blanks and control characters at both ends and puts `digito` in front until the text is
// `tamanho` characters long; a longer text is kept whole.
std::string ZerosEsquerda(std::string_view texto, std::size_t tamanho, char digito = '0');

}  // namespace platform
