#pragma once

namespace cte::xml {

inline constexpr int kMunicipioExterior = 9999999;

// An IBGE municipality code as the writer accepts it: the foreign code 9999999; one of the
// few codes issued against the check-digit rule, exactly; otherwise seven digits starting with
// a state code, without "0000" in positions 3 to 6, and ending with the IBGE check digit.
bool CodigoMunicipioValido(int codigo);

}  // namespace cte::xml
