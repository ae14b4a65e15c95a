// Exact fixed-point money with four decimals, so values never drift or wrap.
#include "cte/model/currency.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace cte::model {
namespace {

__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;

constexpr UInt128 kMaxMagnitude = UInt128{1} << 63;  // |INT64_MIN|

[[noreturn]] void throwOutOfRange(std::string_view what) {
    throw std::overflow_error(fmt::format("Valor monetário fora do limite ({}).", what));
}

bool fits(UInt128 magnitude, bool negative) {
    return magnitude < kMaxMagnitude || (magnitude == kMaxMagnitude && negative);
}

// The magnitude with its sign; callers check that it fits first.
std::int64_t signedUnits(UInt128 magnitude, bool negative) {
    if (negative) {
        return static_cast<std::int64_t>(-static_cast<Int128>(magnitude));
    }
    return static_cast<std::int64_t>(magnitude);
}

// Whether a quotient q with this remainder moves up to q + 1: past the half, or on the half
// with q odd.
bool roundsUp(UInt128 remainder, UInt128 divisor, UInt128 quotient) {
    const UInt128 twice = remainder * 2;
    return twice > divisor || (twice == divisor && (quotient & 1) != 0);
}

// value * scale rounded to an integer, halves to even, computed on the exact binary value:
// value = mantissa * 2^exponent with a 53-bit mantissa, so the product is an exact 128-bit
// integer shifted by the exponent.
std::int64_t scaleHalfEven(double value, std::uint16_t scale) {
    if (!std::isfinite(value)) {
        throwOutOfRange("não é um número");
    }
    if (value == 0.0) {
        return 0;
    }
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(value), &exponent);
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    exponent -= 53;
    const UInt128 product = UInt128{mantissa} * scale;  // below 2^67
    UInt128 magnitude = 0;
    if (exponent >= 0) {
        if (exponent > 40) {  // the product alone already exceeds 2^63
            throwOutOfRange(fmt::format("{}", value));
        }
        magnitude = product << exponent;
    } else {
        const int shift = -exponent;
        if (shift < 127) {
            const UInt128 divisor = UInt128{1} << shift;
            magnitude = product >> shift;
            if (roundsUp(product & (divisor - 1), divisor, magnitude)) {
                ++magnitude;
            }
        }  // otherwise the value is far below half a unit
    }
    if (!fits(magnitude, value < 0)) {
        throwOutOfRange(fmt::format("{}", value));
    }
    return signedUnits(magnitude, value < 0);
}

}  // namespace

Currency Currency::fromInteger(std::int64_t whole) {
    return Currency::fromUnits(whole) * kUnitsPerWhole;
}

Currency Currency::fromDouble(double value) {
    return Currency(scaleHalfEven(value, kUnitsPerWhole));
}

Currency Currency::roundedToCents(double value) {
    return Currency::fromUnits(scaleHalfEven(value, 100)) * (kUnitsPerWhole / 100);
}

std::optional<Currency> Currency::parse(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    bool negative = false;
    if (text.front() == '-' || text.front() == '+') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    UInt128 magnitude = 0;
    int digits = 0;
    int decimals = -1;  // -1 until the separator
    int firstDropped = -1;
    bool droppedTail = false;  // a non-zero digit after the first dropped one
    for (const char c : text) {
        if (c == '.' || c == ',') {
            if (decimals >= 0) {
                return std::nullopt;
            }
            decimals = 0;
            continue;
        }
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        ++digits;
        const int digit = c - '0';
        if (decimals >= 4) {
            if (firstDropped < 0) {
                firstDropped = digit;
            } else if (digit != 0) {
                droppedTail = true;
            }
            continue;
        }
        magnitude = magnitude * 10 + static_cast<unsigned>(digit);
        if (decimals >= 0) {
            ++decimals;
        }
        if (magnitude > kMaxMagnitude * kUnitsPerWhole) {
            return std::nullopt;
        }
    }
    if (digits == 0) {
        return std::nullopt;
    }
    for (int i = decimals < 0 ? 0 : decimals; i < 4; ++i) {
        magnitude *= 10;
    }
    if (firstDropped > 5 || (firstDropped == 5 && (droppedTail || (magnitude & 1) != 0))) {
        ++magnitude;
    }
    if (!fits(magnitude, negative)) {
        return std::nullopt;
    }
    return Currency(signedUnits(magnitude, negative));
}

double Currency::toDouble() const {
    return static_cast<double>(units_) / static_cast<double>(kUnitsPerWhole);
}

std::string Currency::toString() const {
    const bool negative = units_ < 0;
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(units_) : static_cast<std::uint64_t>(units_);
    return fmt::format("{}{}.{:04}", negative ? "-" : "", magnitude / kUnitsPerWhole,
                       magnitude % kUnitsPerWhole);
}

Currency Currency::operator-() const {
    if (units_ == std::numeric_limits<std::int64_t>::min()) {
        throwOutOfRange(toString());
    }
    return Currency(-units_);
}

Currency& Currency::operator+=(Currency other) {
    if (__builtin_add_overflow(units_, other.units_, &units_)) {
        throwOutOfRange(fmt::format("{} + {}", toString(), other.toString()));
    }
    return *this;
}

Currency& Currency::operator-=(Currency other) {
    if (__builtin_sub_overflow(units_, other.units_, &units_)) {
        throwOutOfRange(fmt::format("{} - {}", toString(), other.toString()));
    }
    return *this;
}

Currency& Currency::operator*=(std::int64_t factor) {
    if (__builtin_mul_overflow(units_, factor, &units_)) {
        throwOutOfRange(fmt::format("{} * {}", toString(), factor));
    }
    return *this;
}

Currency& Currency::operator*=(Currency other) {
    const Int128 product = Int128{units_} * other.units_;
    const bool negative = product < 0;
    const UInt128 magnitude = negative ? -static_cast<UInt128>(product) : product;
    UInt128 quotient = magnitude / kUnitsPerWhole;
    if (roundsUp(magnitude % kUnitsPerWhole, kUnitsPerWhole, quotient)) {
        ++quotient;
    }
    if (!fits(quotient, negative)) {
        throwOutOfRange(fmt::format("{} * {}", toString(), other.toString()));
    }
    units_ = signedUnits(quotient, negative);
    return *this;
}

}  // namespace cte::model
