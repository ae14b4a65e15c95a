// Formats numbers from Delphi-style patterns with Brazilian separators, not the locale's.
#include "platform/number_format.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

namespace platform {
namespace {

struct Pattern {
    std::size_t requiredIntegerDigits = 0;
    std::size_t minDecimals = 0;
    std::size_t maxDecimals = 0;
    bool grouping = false;
};

Pattern parsePattern(std::string_view text) {
    Pattern pattern;
    const std::size_t point = text.find('.');
    const std::string_view integerPart = text.substr(0, point);
    const std::string_view decimalPart =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    bool required = false;
    for (const char c : integerPart) {
        if (c == '0') {
            required = true;
        } else if (c == ',') {
            pattern.grouping = true;
            continue;
        } else if (c != '#') {
            throw std::invalid_argument(fmt::format("Formato numérico não suportado: {}", text));
        }
        pattern.requiredIntegerDigits += required ? 1 : 0;
    }
    for (const char c : decimalPart) {
        if (c != '0' && c != '#') {
            throw std::invalid_argument(fmt::format("Formato numérico não suportado: {}", text));
        }
        ++pattern.maxDecimals;
        if (c == '0') {
            pattern.minDecimals = pattern.maxDecimals;
        }
    }
    return pattern;
}

std::string groupThousands(const std::string& digits) {
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            out += '.';
        }
        out += digits[i];
    }
    return out;
}

}  // namespace

std::string formatFloat(std::string_view patternText, double value) {
    const Pattern pattern = parsePattern(patternText);
    if (std::isnan(value)) {
        return "NAN";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-INF" : "INF";
    }

    // 15 significant digits "d.dddddddddddddde±x": digits holds them, the decimal point
    // goes after `point` of them.
    const std::string scientific = fmt::format("{:.14e}", std::fabs(value));
    std::string digits = scientific.substr(0, 1) + scientific.substr(2, 14);
    long point = std::stol(scientific.substr(17)) + 1;
    if (point < 0) {
        digits.insert(0, static_cast<std::size_t>(-point), '0');
        point = 0;
    }
    const std::size_t integerDigits = static_cast<std::size_t>(point);
    const std::size_t keep = integerDigits + pattern.maxDecimals;
    if (digits.size() < keep + 1) {
        digits.resize(keep + 1, '0');
    }
    const bool roundUp = digits[keep] >= '5';  // half away from zero
    digits.resize(keep);
    if (roundUp) {
        std::size_t i = keep;
        while (i > 0 && digits[i - 1] == '9') {
            digits[--i] = '0';
        }
        if (i == 0) {
            digits.insert(0, 1, '1');  // the carry adds an integer digit
        } else {
            ++digits[i - 1];
        }
    }
    const std::size_t integerLength = digits.size() - pattern.maxDecimals;
    std::string integer = digits.substr(0, integerLength);
    std::string decimals = digits.substr(integerLength);

    const bool zero = digits.find_first_not_of('0') == std::string::npos;
    integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size()));
    if (integer.size() < pattern.requiredIntegerDigits) {
        integer.insert(0, pattern.requiredIntegerDigits - integer.size(), '0');
    }
    while (decimals.size() > pattern.minDecimals && decimals.back() == '0') {
        decimals.pop_back();
    }

    std::string out = (value < 0 && !zero) ? "-" : "";
    out += pattern.grouping ? groupThousands(integer) : integer;
    if (!decimals.empty()) {
        out += ',';
        out += decimals;
    }
    return out;
}

}  // namespace platform
