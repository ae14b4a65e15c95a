#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The first `limite` characters of a UTF-8 text: what a box or column of that length keeps.
std::string primeirosCaracteres(std::string_view texto, std::size_t limite);

}  // namespace platform
