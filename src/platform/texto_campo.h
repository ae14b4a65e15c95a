#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Texts of the host's fixed-width fields.
namespace platform {

// The text without blanks at either end; as in Delphi's Trim, every character up to the space
// (tabs, line breaks, other control characters) counts as blank.
std::string trim(std::string_view texto);

// The first `limite` characters of a UTF-8 text (a character is never cut in two).
std::string PrimeirosCaracteres(std::string_view texto, std::size_t limite);

}  // namespace platform
