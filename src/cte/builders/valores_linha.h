#pragma once

#include "cte/model/currency.h"
#include "db/backend.h"

#include <string_view>

// Amounts of the bill-of-lading row: "rounded" is to cents with halves to even on the binary
// value; "as stored" keeps four decimals.
namespace cte::builders {

inline model::Currency arredondado(const db::ResultSet& linha, std::string_view coluna) {
    return model::Currency::roundedToCents(linha.real(coluna));
}

inline model::Currency semArredondar(const db::ResultSet& linha, std::string_view coluna) {
    return model::Currency::fromDouble(linha.real(coluna));
}

}  // namespace cte::builders
