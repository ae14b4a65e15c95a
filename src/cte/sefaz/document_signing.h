#pragma once

#include "cte/model/conhecimentos.h"
#include "cte/sefaz/dfe_ssl.h"

#include <string>
#include <string_view>

namespace cte::sefaz {

// The written XML as UTF-8 with a declaration in front, unless its first 50 characters
// already declare UTF-8.
std::string ComDeclaracaoUTF8(std::string_view xml);

// Signs one written CT-e (CTe, or CTeOS for model 67) after checking the emitter against the
// certificate. On success the signed text becomes both XMLAssinado and XMLOriginal and its
// signature values are read back into the document; on failure the document is untouched.
void AssinarConhecimento(model::Conhecimento& conhecimento, std::string_view xmlEscrito,
                         DFeSSL& ssl);

// The event request (eventoCTe) and the number-voiding request (inutCTe), signed the same way.
std::string AssinarEvento(std::string_view xml, DFeSSL& ssl);
std::string AssinarInutilizacao(std::string_view xml, DFeSSL& ssl);

}  // namespace cte::sefaz
