#pragma once

#include <optional>
#include <string>
#include <vector>

#include "mail/smtp_client.h"

// The files a CT-e's mail carries: its XML ("CTe/XML/<key>-cte.xml") and its DACTE
// ("CTe/PDF/<key>-cte.pdf"); for a cancelled CT-e its XML, the processed cancellation event when
// kept, and the cancellation notice ("CTe/PDF/<key>CAN.pdf").
namespace mail {

// `caminhoEmpresa` ends with a separator.
std::vector<Attachment> anexosDoConhecimento(const std::string& caminhoEmpresa,
                                             const std::string& chave, bool cancelado);

// The first file of the list that does not exist.
std::optional<std::string> anexoFaltando(const std::vector<Attachment>& anexos);

}  // namespace mail
