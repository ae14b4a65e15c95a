#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cte/model/currency.h"

namespace cte::xml {

// A decimal number held exactly as digits, so that rounding to the places of a field works
// on the decimal value the user sees, never on its binary approximation.
struct NumeroDecimal {
    bool negativo = false;
    std::string digitos = "0";  // no sign, at least one digit
    int escala = 0;             // how many of the digits are decimals
};

NumeroDecimal DecimalDeInteiro(std::int64_t valor);
NumeroDecimal DecimalDeMoeda(model::Currency valor);
// Taken to 15 significant digits first, as the host's tools print doubles; NaN and infinities
// have no decimal form.
std::optional<NumeroDecimal> DecimalDeReal(double valor);
// Optional sign, digits, and decimals after "." or ","; blanks around are allowed.
std::optional<NumeroDecimal> DecimalDeTexto(std::string_view texto);

bool TemParteFracionaria(const NumeroDecimal& numero);

// Exactly `casas` decimals after `separador` (none when 0), rounded half away from zero, no
// grouping; a value that rounds to zero carries no sign.
std::string FormatarDecimal(const NumeroDecimal& numero, int casas, char separador);

}  // namespace cte::xml
