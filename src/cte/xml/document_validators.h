#pragma once

#include <string_view>

namespace cte::xml {

// Federal check-digit rules of the taxpayer numbers. The text may carry the usual
// punctuation (dots, slash, hyphen, blanks); any other character, a wrong number of digits,
// a wrong check digit or all digits equal (which pass the arithmetic but are never issued)
// make it invalid. A CNPJ may carry capital letters in its first twelve positions (the
// alphanumeric CNPJ), each counting its code less 48 in the check digits.
bool ValidarCNPJ(std::string_view cnpj);
bool ValidarCPF(std::string_view cpf);

}  // namespace cte::xml
