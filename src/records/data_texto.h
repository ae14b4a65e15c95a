#pragma once

#include <string_view>

#include "db/backend.h"

namespace records {

// A "dd/mm/yyyy" date as a database value; a blank text is no date (NULL). Throws
// std::invalid_argument with a Portuguese message for any other text.
db::Value dataDoTexto(std::string_view texto);

}  // namespace records
