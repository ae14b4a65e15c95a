#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cte::sefaz {

// Digest of the signature: RSA-SHA1 with SHA-1 unless a stronger pair is asked for.
enum class SSLDgst { dgstSHA1, dgstSHA256, dgstSHA512 };

// The enveloped-signature template, all on one line, referencing "#" + `id` (the whole
// document when `id` is empty); `KeyInfo` holds the empty certificate slot.
std::string ModeloAssinatura(std::string_view id, SSLDgst digest);

// The value of the first attribute named `atributoId` in the text; empty when there is none.
// A value without its quotes raises DFeException.
std::string PrimeiroId(std::string_view xml, std::string_view atributoId = "Id");

// The text with the template placed right before the last "</" + `elementoDocumento` + ">"
// (DFeException when that tag is missing).
std::string InserirModeloAssinatura(std::string_view xml, std::string_view elementoDocumento,
                                    SSLDgst digest, std::string_view atributoId = "Id");

bool ContemAssinatura(std::string_view xml);  // "<signature" in any case

// Removes a declaration that does not declare UTF-8 and every CR and LF: what the signed text
// may not carry, so it is done before the digest is taken too.
std::string NormalizarTextoParaAssinatura(std::string_view xml);

// The clean-up of a signed text: the above, then only the last X509Certificate kept (or, with
// `certificado`, KeyInfo holding exactly one X509Data with it), and no blanks from the last
// SignatureValue to the following </KeyInfo>.
std::string LimparTextoAssinado(std::string_view xml,
                                std::optional<std::string_view> certificado = std::nullopt);

}  // namespace cte::sefaz
