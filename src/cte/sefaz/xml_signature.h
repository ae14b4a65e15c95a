#pragma once

#include "cte/model/cte.h"
#include "cte/sefaz/certificate_store.h"
#include "cte/sefaz/signature_template.h"

#include <string>
#include <string_view>

namespace cte::sefaz {

// Signs the first Signature of the text (inserting the template before the last closing tag
// of `elementoDocumento` when the text has none) with the certificate's key, in process, and
// returns the cleaned-up signed text. The rest of the text is kept byte for byte.
// Failures raise DFeException.
std::string AssinarXml(std::string_view xml, std::string_view elementoDocumento,
                       const Certificado& certificado, SSLDgst digest = SSLDgst::dgstSHA1,
                       std::string_view atributoId = "Id");

// Reference URI, DigestValue, SignatureValue and X509Certificate of the first signature in the
// text; empty fields when it has none.
model::Signature LerAssinatura(std::string_view xml);

}  // namespace cte::sefaz
