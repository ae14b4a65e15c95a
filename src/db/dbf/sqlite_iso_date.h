#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "db/backend.h"

// Dates in SQL are text 'YYYY-MM-DD', which sorts and compares like the dates themselves.
namespace db::dbf {

std::string isoDate(const db::Date& date);

// Exactly 'YYYY-MM-DD' naming a day that can exist; nothing for any other text.
std::optional<db::Date> parseIsoDate(std::string_view text);

}  // namespace db::dbf
