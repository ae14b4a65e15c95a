#pragma once

#include <string>
#include <string_view>

namespace cte::sefaz {

// The reception message of layout 4.00: the document gzip-compressed (gzip header and
// trailer, as the authority's decompressor expects), then in base64 on one line.
std::string CompactarMensagem(std::string_view documento);

}  // namespace cte::sefaz
