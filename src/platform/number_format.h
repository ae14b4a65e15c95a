#pragma once

#include <string>
#include <string_view>

namespace platform {

// Delphi FormatFloat with Brazilian separators fixed by the program, not the Linux locale:
// in the pattern '.' marks the decimals and ',' asks for thousands grouping; the result uses
// ',' for decimals and '.' for thousands ("##,###,##0.00" -> "1.234.567,89"). '0' is a
// required digit, '#' an optional one. The value is first taken to 15 significant digits and
// then rounded half away from zero, as Delphi does ("0.00" of 2.675 is "2,68"). A value that
// rounds to zero has no sign. Patterns are made of '#', '0', ',' and one '.'; anything else
// throws std::invalid_argument.
std::string formatFloat(std::string_view pattern, double value);

}  // namespace platform
