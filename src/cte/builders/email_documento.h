#pragma once

#include <string>
#include <string_view>

namespace cte::builders {

// The CT-e holds at most 60 characters of a party's e-mail. A column may list several
// addresses (";" or "," between them): the text is cut after the last address that fits
// whole, so that no address reaches the document broken; blanks around each are dropped.
// Nothing is left when not even the first fits.
std::string emailDoDocumento(std::string_view enderecos);

}  // namespace cte::builders
