#pragma once

#include <string>
#include <string_view>

namespace cte::xml {

// IBGE code of a state abbreviation (blanks around it and letter case ignored); "EX"
// (foreign) and any unknown abbreviation give 0.
int UFparaCodigo(std::string_view uf);

// Abbreviation of an IBGE state code; 90 and 91 give "DF"; an unknown code gives "".
std::string CodigoParaUF(int codigo);

// The 27 IBGE codes, 90 and 91: the state codes an access key may carry.
bool CodigoUFValido(int codigo);

// One of the 27 abbreviations or "EX".
bool UFValida(std::string_view uf);

}  // namespace cte::xml
