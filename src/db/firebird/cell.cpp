// One Firebird value kept in its own type until read as text, number or date.
#include "db/firebird/cell.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

#include "db/display_text.h"

namespace db::firebird {

namespace {

template <class... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};

std::int64_t powerOfTen(int exponent) {
    std::int64_t power = 1;
    for (int i = 0; i < exponent; ++i) {
        power *= 10;
    }
    return power;
}

std::string scaledText(const ScaledInteger& number) {
    if (number.decimals <= 0) {
        return fmt::format("{}", number.value);
    }
    std::uint64_t magnitude = number.value < 0 ? 0 - static_cast<std::uint64_t>(number.value)
                                               : static_cast<std::uint64_t>(number.value);
    std::string digits = fmt::format("{:0{}}", magnitude, number.decimals + 1);
    std::string whole = digits.substr(0, digits.size() - static_cast<std::size_t>(number.decimals));
    std::string fraction = digits.substr(whole.size());
    while (!fraction.empty() && fraction.back() == '0') {
        fraction.pop_back();
    }
    std::string text = number.value < 0 ? "-" + whole : whole;
    return fraction.empty() ? text : text + "," + fraction;
}

std::string timeText(const TimeOfDay& time) {
    return fmt::format("{:02}:{:02}:{:02}", time.hour, time.minute, time.second);
}

std::string_view trimmed(std::string_view text) {
    std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

Error notNumeric(std::string_view column) {
    return Error(fmt::format("A coluna {} não contém um valor numérico.", column));
}

Error badNumber(std::string_view text, std::string_view column) {
    return Error(fmt::format("O valor \"{}\" da coluna {} não é um número.", text, column));
}

std::int64_t integerFromText(std::string_view text, std::string_view column) {
    std::string_view digits = trimmed(text);
    if (digits.empty()) {
        return 0;
    }
    if (digits.front() == '+') {
        digits.remove_prefix(1);
    }
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) {
        throw badNumber(text, column);
    }
    return value;
}

double realFromText(std::string_view text, std::string_view column) {
    std::string number(trimmed(text));
    if (number.empty()) {
        return 0;
    }
    for (char& c : number) {
        if (c == ',') {
            c = '.';
        }
    }
    std::size_t start = number.front() == '+' ? 1 : 0;
    double value = 0;
    auto [end, error] = std::from_chars(number.data() + start, number.data() + number.size(), value,
                                        std::chars_format::fixed);
    if (error != std::errc() || end != number.data() + number.size()) {
        throw badNumber(text, column);
    }
    return value;
}

std::int64_t roundedInteger(double value, std::string_view column) {
    double rounded = std::round(value);
    if (!std::isfinite(rounded) || rounded < -9.2e18 || rounded > 9.2e18) {
        throw Error(fmt::format("O valor {} da coluna {} não cabe num inteiro.", value, column));
    }
    return static_cast<std::int64_t>(rounded);
}

std::int64_t roundedInteger(const ScaledInteger& number) {
    if (number.decimals <= 0) {
        return number.value;
    }
    std::int64_t power = powerOfTen(number.decimals);
    std::int64_t quotient = number.value / power;
    std::int64_t remainder = number.value % power;
    if (2 * (remainder < 0 ? -remainder : remainder) >= power) {
        quotient += number.value < 0 ? -1 : 1;
    }
    return quotient;
}

}  // namespace

std::string cellText(const Cell& cell) {
    return std::visit(Overloaded{
                          [](std::monostate) { return std::string(); },
                          [](const std::string& text) { return text; },
                          [](const ScaledInteger& number) { return scaledText(number); },
                          [](double value) { return textoNumero(value); },
                          [](const Date& date) { return textoData(date); },
                          [](const TimeOfDay& time) { return timeText(time); },
                          [](const Timestamp& stamp) {
                              bool midnight = stamp.time.hour == 0 && stamp.time.minute == 0 &&
                                              stamp.time.second == 0;
                              return midnight ? textoData(stamp.date)
                                              : textoData(stamp.date) + " " + timeText(stamp.time);
                          },
                          [](bool value) { return std::string(value ? "True" : "False"); },
                      },
                      cell);
}

std::int64_t cellInteger(const Cell& cell, std::string_view column) {
    return std::visit(Overloaded{
                          [](std::monostate) -> std::int64_t { return 0; },
                          [&](const std::string& text) { return integerFromText(text, column); },
                          [](const ScaledInteger& number) { return roundedInteger(number); },
                          [&](double value) { return roundedInteger(value, column); },
                          [](bool value) -> std::int64_t { return value ? 1 : 0; },
                          [&](const auto&) -> std::int64_t { throw notNumeric(column); },
                      },
                      cell);
}

double cellReal(const Cell& cell, std::string_view column) {
    return std::visit(Overloaded{
                          [](std::monostate) { return 0.0; },
                          [&](const std::string& text) { return realFromText(text, column); },
                          [](const ScaledInteger& number) {
                              // Division by an exact power of ten gives the double nearest the
                              // decimal.
                              return static_cast<double>(number.value) /
                                     static_cast<double>(powerOfTen(number.decimals));
                          },
                          [](double value) { return value; },
                          [](bool value) { return value ? 1.0 : 0.0; },
                          [&](const auto&) -> double { throw notNumeric(column); },
                      },
                      cell);
}

std::optional<Date> cellDate(const Cell& cell, std::string_view column) {
    return std::visit(Overloaded{
                          [](std::monostate) -> std::optional<Date> { return std::nullopt; },
                          [](const Date& date) -> std::optional<Date> { return date; },
                          [](const Timestamp& stamp) -> std::optional<Date> { return stamp.date; },
                          [&](const std::string& text) -> std::optional<Date> {
                              if (trimmed(text).empty()) {
                                  return std::nullopt;
                              }
                              throw Error(fmt::format("A coluna {} não contém uma data.", column));
                          },
                          [&](const auto&) -> std::optional<Date> {
                              throw Error(fmt::format("A coluna {} não contém uma data.", column));
                          },
                      },
                      cell);
}

}  // namespace db::firebird
