#pragma once

#include <cstddef>
#include <string>

namespace cte::sefaz {

// Standard base64 on one line, padded, as the signature, the QR code and the compressed
// reception message carry it.
std::string CodificarBase64(const unsigned char* dados, std::size_t tamanho);

}  // namespace cte::sefaz
