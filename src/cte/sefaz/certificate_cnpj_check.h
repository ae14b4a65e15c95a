#pragma once

#include <string_view>

namespace cte::sefaz {

// Refuses (DFeException) a document whose CNPJ does not belong to the certificate's holder.
// Branches of the holder (same 8-digit root) pass; a document or a certificate without a
// 14-digit CNPJ (a CPF, nothing) is not checked.
void ValidarCNPJCertificado(std::string_view cnpjDocumento, std::string_view cnpjCertificado);

}  // namespace cte::sefaz
