#pragma once

#include <optional>
#include <string>

namespace simulador {

// The bytes of padded base64 text (blanks and line breaks between its characters allowed);
// nothing when it is anything else.
std::optional<std::string> DecodificarBase64(const std::string& texto);

}  // namespace simulador
