// Decodes and encodes field values as xBase records store them.
#include "db/dbf/field_codec.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

namespace db::dbf {
namespace {

using namespace std::string_view_literals;

constexpr double kCurrencyScale = 10000.0;
constexpr std::int64_t kMillisecondsPerDay = 86'400'000;

std::string_view asText(FieldBytes bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::string_view trimmed(FieldBytes bytes) {
    std::string_view text = asText(bytes);
    const auto first = text.find_first_not_of(" \0"sv);
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \0"sv);
    return text.substr(first, last - first + 1);
}

template <typename T>
T readLittleEndian(FieldBytes bytes) {
    T value{};
    if (bytes.size() == sizeof(T)) {
        std::memcpy(&value, bytes.data(), sizeof(T));  // the build targets are little-endian
    }
    return value;
}

template <typename T>
void writeLittleEndian(T value, MutableFieldBytes bytes) {
    std::memcpy(bytes.data(), &value, sizeof(T));
}

// Doubles beyond the int64 range would make the conversion undefined.
std::int64_t truncateToInteger(double value) {
    if (!std::isfinite(value)) {
        return 0;
    }
    constexpr double kLimit = 9.2e18;
    return static_cast<std::int64_t>(std::clamp(value, -kLimit, kLimit));
}

bool validDate(const db::Date& date) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (date.year < 1 || date.year > 9999 || date.month < 1 || date.month > 12 || date.day < 1) {
        return false;
    }
    const bool leap = (date.year % 4 == 0 && date.year % 100 != 0) || date.year % 400 == 0;
    const int days = kDays[date.month - 1] + (date.month == 2 && leap ? 1 : 0);
    return date.day <= days;
}

// Julian day numbers, as Visual FoxPro stores the date half of a DateTime.
std::int64_t julianDay(const db::Date& date) {
    const std::int64_t a = (14 - date.month) / 12;
    const std::int64_t y = date.year + 4800 - a;
    const std::int64_t m = date.month + 12 * a - 3;
    return date.day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

db::Date fromJulianDay(std::int64_t day) {
    const std::int64_t a = day + 32044;
    const std::int64_t b = (4 * a + 3) / 146097;
    const std::int64_t c = a - 146097 * b / 4;
    const std::int64_t d = (4 * c + 3) / 1461;
    const std::int64_t e = c - 1461 * d / 4;
    const std::int64_t m = (5 * e + 2) / 153;
    return {static_cast<int>(100 * b + d - 4800 + m / 10), static_cast<int>(m + 3 - 12 * (m / 10)),
            static_cast<int>(e - (153 * m + 2) / 5 + 1)};
}

constexpr std::int64_t kFirstJulianDay = 1721426;  // 0001-01-01
constexpr std::int64_t kLastJulianDay = 5373484;   // 9999-12-31

bool rightAligned(std::string_view text, MutableFieldBytes bytes) {
    if (text.size() > bytes.size()) {
        return false;
    }
    const std::size_t pad = bytes.size() - text.size();
    std::fill_n(bytes.begin(), pad, ' ');
    std::copy(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(pad));
    return true;
}

std::optional<db::Date> parseStoredDate(FieldBytes bytes) {
    if (bytes.size() != 8) {
        return std::nullopt;
    }
    int parts[3] = {};
    const int widths[3] = {4, 2, 2};
    std::size_t at = 0;
    for (int i = 0; i < 3; ++i) {
        const char* begin = reinterpret_cast<const char*>(bytes.data()) + at;
        const char* end = begin + widths[i];
        if (!std::all_of(begin, end, [](char c) { return c >= '0' && c <= '9'; })) {
            return std::nullopt;
        }
        std::from_chars(begin, end, parts[i]);
        at += static_cast<std::size_t>(widths[i]);
    }
    const db::Date date{parts[0], parts[1], parts[2]};
    return validDate(date) ? std::optional(date) : std::nullopt;
}

std::optional<platform::DateTimeParts> parseStoredDateTime(FieldBytes bytes) {
    if (bytes.size() != 8) {
        return std::nullopt;
    }
    const std::int32_t day = readLittleEndian<std::int32_t>(bytes.first(4));
    const std::int32_t milliseconds = readLittleEndian<std::int32_t>(bytes.last(4));
    if (day < kFirstJulianDay || day > kLastJulianDay || milliseconds < 0 ||
        milliseconds >= kMillisecondsPerDay) {
        return std::nullopt;
    }
    const db::Date date = fromJulianDay(day);
    platform::DateTimeParts parts;
    parts.year = date.year;
    parts.month = date.month;
    parts.day = date.day;
    parts.hour = milliseconds / 3'600'000;
    parts.minute = milliseconds / 60'000 % 60;
    parts.second = milliseconds / 1000 % 60;
    parts.millisecond = milliseconds % 1000;
    return parts;
}

}  // namespace

bool isBlank(FieldBytes bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == ' '; });
}

std::optional<double> decodeNumericText(FieldBytes bytes) {
    std::string_view text = trimmed(bytes);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::int64_t> decodeIntegerText(FieldBytes bytes) {
    std::string_view text = trimmed(bytes);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

double decodeNumber(const FieldDescriptor& field, FieldBytes bytes) {
    switch (field.type) {
        case FieldType::Numeric:
        case FieldType::Float:
            return decodeNumericText(bytes).value_or(0.0);
        case FieldType::Integer:
            return readLittleEndian<std::int32_t>(bytes);
        case FieldType::Double: {
            const double value = readLittleEndian<double>(bytes);
            return std::isfinite(value) ? value : 0.0;
        }
        case FieldType::Currency:
            return static_cast<double>(readLittleEndian<std::int64_t>(bytes)) / kCurrencyScale;
        default:
            return 0.0;
    }
}

std::int64_t decodeInteger(const FieldDescriptor& field, FieldBytes bytes) {
    switch (field.type) {
        case FieldType::Numeric:
        case FieldType::Float:
            if (const auto exact = decodeIntegerText(bytes)) {
                return *exact;
            }
            return truncateToInteger(decodeNumericText(bytes).value_or(0.0));
        case FieldType::Integer:
            return readLittleEndian<std::int32_t>(bytes);
        case FieldType::Currency:
            return readLittleEndian<std::int64_t>(bytes) / 10000;
        default:
            return truncateToInteger(decodeNumber(field, bytes));
    }
}

std::optional<db::Date> decodeDate(const FieldDescriptor& field, FieldBytes bytes) {
    if (field.type == FieldType::Date) {
        return parseStoredDate(bytes);
    }
    if (field.type == FieldType::DateTime) {
        if (const auto parts = parseStoredDateTime(bytes)) {
            return db::Date{parts->year, parts->month, parts->day};
        }
    }
    return std::nullopt;
}

std::optional<platform::DateTimeParts> decodeDateTime(const FieldDescriptor& field,
                                                      FieldBytes bytes) {
    if (field.type == FieldType::DateTime) {
        return parseStoredDateTime(bytes);
    }
    if (const auto date = decodeDate(field, bytes)) {
        platform::DateTimeParts parts;
        parts.year = date->year;
        parts.month = date->month;
        parts.day = date->day;
        return parts;
    }
    return std::nullopt;
}

std::optional<bool> decodeLogical(FieldBytes bytes) {
    if (bytes.empty()) {
        return std::nullopt;
    }
    switch (bytes[0]) {
        case 'T':
        case 't':
        case 'Y':
        case 'y':
            return true;
        case 'F':
        case 'f':
        case 'N':
        case 'n':
            return false;
        default:
            return std::nullopt;
    }
}

std::optional<std::uint32_t> decodeMemoBlock(FieldBytes bytes) {
    if (bytes.size() == 4) {
        return readLittleEndian<std::uint32_t>(bytes);
    }
    const std::string_view text = trimmed(bytes);
    if (text.empty()) {
        return 0u;
    }
    std::uint32_t block = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), block);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return block;
}

void encodeMemoBlock(std::uint32_t block, MutableFieldBytes bytes) {
    if (bytes.size() == 4) {
        writeLittleEndian(block, bytes);
        return;
    }
    if (block == 0) {
        std::fill(bytes.begin(), bytes.end(), ' ');
        return;
    }
    rightAligned(std::to_string(block), bytes);
}

void encodeText(std::string_view text, MutableFieldBytes bytes) {
    const std::size_t kept = std::min(text.size(), bytes.size());
    std::copy_n(text.begin(), kept, bytes.begin());
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(kept), bytes.end(), ' ');
}

bool encodeNumber(const FieldDescriptor& field, double value, MutableFieldBytes bytes) {
    if (!std::isfinite(value)) {
        return false;
    }
    switch (field.type) {
        case FieldType::Numeric:
        case FieldType::Float: {
            std::string text = fmt::format("{:.{}f}", value, field.decimals);
            if (text.find_first_not_of("-0.") == std::string::npos && text.front() == '-') {
                text.erase(0, 1);  // no "-0.00"
            }
            return rightAligned(text, bytes);
        }
        case FieldType::Integer:
            if (value != std::trunc(value) || value < INT32_MIN || value > INT32_MAX) {
                return false;
            }
            writeLittleEndian(static_cast<std::int32_t>(value), bytes);
            return true;
        case FieldType::Double:
            writeLittleEndian(value, bytes);
            return true;
        case FieldType::Currency: {
            const double scaled = std::round(value * kCurrencyScale);
            if (std::fabs(scaled) >= 9.2e18) {
                return false;
            }
            writeLittleEndian(static_cast<std::int64_t>(scaled), bytes);
            return true;
        }
        default:
            return false;
    }
}

bool encodeInteger(const FieldDescriptor& field, std::int64_t value, MutableFieldBytes bytes) {
    switch (field.type) {
        case FieldType::Numeric:
        case FieldType::Float: {
            std::string text = std::to_string(value);
            if (field.decimals > 0) {
                text += '.' + std::string(field.decimals, '0');
            }
            return rightAligned(text, bytes);
        }
        case FieldType::Integer:
            if (value < INT32_MIN || value > INT32_MAX) {
                return false;
            }
            writeLittleEndian(static_cast<std::int32_t>(value), bytes);
            return true;
        case FieldType::Currency:
            if (value > INT64_MAX / 10000 || value < INT64_MIN / 10000) {
                return false;
            }
            writeLittleEndian(value * 10000, bytes);
            return true;
        default:
            return encodeNumber(field, static_cast<double>(value), bytes);
    }
}

bool encodeDate(const FieldDescriptor& field, const std::optional<db::Date>& date,
                MutableFieldBytes bytes) {
    if (field.type == FieldType::DateTime) {
        if (!date) {
            return encodeDateTime(field, std::nullopt, bytes);
        }
        platform::DateTimeParts parts;
        parts.year = date->year;
        parts.month = date->month;
        parts.day = date->day;
        return encodeDateTime(field, parts, bytes);
    }
    if (field.type != FieldType::Date) {
        return false;
    }
    if (!date) {
        std::fill(bytes.begin(), bytes.end(), ' ');
        return true;
    }
    if (!validDate(*date)) {
        return false;
    }
    const std::string text = fmt::format("{:04}{:02}{:02}", date->year, date->month, date->day);
    return rightAligned(text, bytes);
}

bool encodeDateTime(const FieldDescriptor& field,
                    const std::optional<platform::DateTimeParts>& value, MutableFieldBytes bytes) {
    if (field.type == FieldType::Date) {
        return encodeDate(
            field,
            value ? std::optional(db::Date{value->year, value->month, value->day}) : std::nullopt,
            bytes);
    }
    if (field.type != FieldType::DateTime) {
        return false;
    }
    if (!value) {
        std::fill(bytes.begin(), bytes.end(), 0);
        return true;
    }
    const db::Date date{value->year, value->month, value->day};
    const bool validTime = value->hour >= 0 && value->hour < 24 && value->minute >= 0 &&
                           value->minute < 60 && value->second >= 0 && value->second < 60 &&
                           value->millisecond >= 0 && value->millisecond < 1000;
    if (!validDate(date) || !validTime) {
        return false;
    }
    const auto milliseconds = static_cast<std::int32_t>(
        ((value->hour * 60 + value->minute) * 60 + value->second) * 1000 + value->millisecond);
    writeLittleEndian(static_cast<std::int32_t>(julianDay(date)), bytes.first(4));
    writeLittleEndian(milliseconds, bytes.last(4));
    return true;
}

void encodeLogical(const std::optional<bool>& value, MutableFieldBytes bytes) {
    bytes[0] = value ? (*value ? 'T' : 'F') : ' ';
}

void encodeBlank(const FieldDescriptor& field, MutableFieldBytes bytes) {
    const bool binary =
        field.type == FieldType::Integer || field.type == FieldType::Double ||
        field.type == FieldType::Currency || field.type == FieldType::DateTime ||
        field.type == FieldType::Varbinary || static_cast<char>(field.type) == '0' ||
        (field.length == 4 && (field.type == FieldType::Memo || field.type == FieldType::General ||
                               field.type == FieldType::Blob));
    std::fill(bytes.begin(), bytes.end(), binary ? 0 : ' ');
}

std::string formatAsText(const FieldDescriptor& field, FieldBytes bytes) {
    switch (field.type) {
        case FieldType::Integer:
            return std::to_string(readLittleEndian<std::int32_t>(bytes));
        case FieldType::Double:
            return fmt::format("{:.{}f}", decodeNumber(field, bytes), field.decimals);
        case FieldType::Currency:
            return fmt::format("{:.4f}", decodeNumber(field, bytes));
        case FieldType::DateTime: {
            const auto parts = parseStoredDateTime(bytes);
            return parts ? fmt::format("{:04}{:02}{:02}{:02}{:02}{:02}", parts->year, parts->month,
                                       parts->day, parts->hour, parts->minute, parts->second)
                         : std::string();
        }
        default:
            return std::string(asText(bytes));
    }
}

std::optional<db::Value> decodeNumberOrDate(const FieldDescriptor& field, FieldBytes bytes) {
    switch (field.type) {
        case FieldType::Numeric:
        case FieldType::Float:
            if (isBlank(bytes)) {
                return db::Value();
            }
            if (field.decimals == 0) {
                if (const auto exact = decodeIntegerText(bytes)) {
                    return db::Value(*exact);
                }
            }
            return db::Value(decodeNumber(field, bytes));
        case FieldType::Integer:
            return db::Value(decodeInteger(field, bytes));
        case FieldType::Double:
        case FieldType::Currency:
            return db::Value(decodeNumber(field, bytes));
        case FieldType::Date: {
            const auto stored = decodeDate(field, bytes);
            return stored ? db::Value(*stored) : db::Value();
        }
        default:
            return std::nullopt;
    }
}

}  // namespace db::dbf
