#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace cte::xml {

// The decimal digits of the text, in order; everything else is dropped ("CTe", dots, slashes).
std::string SomenteDigitos(std::string_view texto);

// The text trimmed, then left-padded with '0' to `largura`, or cut to its leftmost `largura`
// characters when longer: the fixed-width fields of the keys never grow the key.
std::string AjustarLargura(std::string_view texto, std::size_t largura);

bool SoDigitos(std::string_view texto);

}  // namespace cte::xml
