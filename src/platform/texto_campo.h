#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Texts of the host's fixed-width fields.
namespace platform {

// The text without blanks, tabs and line breaks at either end.
std::string semBrancos(std::string_view texto);

// The first `limite` characters of a UTF-8 text (a character is never cut in two).
std::string PrimeirosCaracteres(std::string_view texto, std::size_t limite);

}  // namespace platform
