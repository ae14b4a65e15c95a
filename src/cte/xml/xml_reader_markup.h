#pragma once

#include <string>
#include <string_view>

namespace cte::xml {

// The text the scanner reads, with the markup put into the one form it looks for: a leading
// byte-order mark dropped; element names without their namespace prefix ("<ns2:cStat>" reads
// as "<cStat>", "</soap:Body>" as "</Body>"); blanks inside a tag collapsed ("<nCT >" reads as
// "<nCT>", "<infCte\n Id=..." as "<infCte Id=..."); CDATA sections as escaped text; comments
// dropped. Character data, attribute values, declarations and a cut last tag are kept as
// they stand.
std::string NormalizarMarcacao(std::string_view texto);
// The same in place: a text already in the normal form is kept as it is, without a copy.
void NormalizarMarcacaoNoTexto(std::string& texto);

}  // namespace cte::xml
