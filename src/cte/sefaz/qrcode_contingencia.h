#pragma once

#include <string>
#include <string_view>

#include "cte/sefaz/certificate_store.h"

namespace cte::sefaz {

// The sign parameter of a contingency QR code: the RSA-SHA1 signature of the 44-digit key by
// the certificate that signs the document, in base64 on one line. Throws DFeException when the
// key cannot sign.
std::string AssinaturaQRCode(const Certificado& certificado, std::string_view chave);

// The signed-to-be document with its infCTeSupl holding `qrCode`: an existing group is
// replaced, otherwise it is put right after infCte, where the schema places it.
std::string ComQRCode(std::string_view xml, std::string_view qrCode);

}  // namespace cte::sefaz
