// Dates as 'YYYY-MM-DD' text so SQL sorts and compares them like dates.
#include "db/dbf/sqlite_iso_date.h"

#include <algorithm>
#include <cctype>

#include <fmt/format.h>

namespace db::dbf {

std::string isoDate(const db::Date& date) {
    return fmt::format("{:04}-{:02}-{:02}", date.year, date.month, date.day);
}

std::optional<db::Date> parseIsoDate(std::string_view text) {
    constexpr std::size_t kDigits[] = {0, 1, 2, 3, 5, 6, 8, 9};
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' ||
        !std::all_of(std::begin(kDigits), std::end(kDigits), [&](std::size_t i) {
            return std::isdigit(static_cast<unsigned char>(text[i])) != 0;
        })) {
        return std::nullopt;
    }
    const auto number = [&](std::size_t from, std::size_t length) {
        int value = 0;
        for (std::size_t i = from; i < from + length; ++i) {
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    const db::Date date{number(0, 4), number(5, 2), number(8, 2)};
    if (date.month < 1 || date.month > 12 || date.day < 1 || date.day > 31) {
        return std::nullopt;
    }
    return date;
}

}  // namespace db::dbf
