#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "db/backend.h"

// One value read from Firebird, kept in its own type until a caller reads it as text,
// integer, real or date.
namespace db::firebird {

// NUMERIC/DECIMAL and integer columns: `value` / 10^`decimals`, exactly.
struct ScaledInteger {
    std::int64_t value = 0;
    int decimals = 0;
};

struct TimeOfDay {
    int hour = 0, minute = 0, second = 0;
};

struct Timestamp {
    Date date;
    TimeOfDay time;
};

using Cell = std::variant<std::monostate, std::string, ScaledInteger, double, Date, TimeOfDay,
                          Timestamp, bool>;

// Text as the host's tools show it: numbers with ',' decimals and no trailing zeros, dates
// dd/mm/yyyy, times hh:nn:ss. NULL is empty text.
std::string cellText(const Cell& cell);
// Numbers round half away from zero; numeric text (blanks around allowed) converts; empty
// text and NULL are 0. Anything else throws db::Error naming `column`.
std::int64_t cellInteger(const Cell& cell, std::string_view column);
double cellReal(const Cell& cell, std::string_view column);
// Dates and the date of timestamps; NULL and blank text have none.
std::optional<Date> cellDate(const Cell& cell, std::string_view column);

}  // namespace db::firebird
