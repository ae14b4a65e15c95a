#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cte::model {

// Money and rates of the document: a 64-bit count of ten-thousandths, so 12.34 is held as
// 123400. Results that do not fit raise std::overflow_error instead of wrapping.
class Currency {
  public:
    static constexpr std::int64_t kUnitsPerWhole = 10000;

    constexpr Currency() = default;

    static constexpr Currency fromUnits(std::int64_t units) { return Currency(units); }
    static Currency fromInteger(std::int64_t whole);
    // Keeps four decimals: the nearest ten-thousandth to the exact binary value of the double,
    // halves to the even neighbour. NaN and infinities raise std::overflow_error.
    static Currency fromDouble(double value);
    // The builders' "rounded": the exact binary value scaled by 100, rounded to the nearest
    // integer with halves to the even neighbour, so 100.125 gives 100.12 but 2.345 (held as
    // 2.34500000000000019...) gives 2.35. The last two decimals end up zero.
    static Currency roundedToCents(double value);
    // Optional sign, digits, '.' or ',' before the decimals, blanks around. Decimals beyond the
    // fourth are rounded with halves to even. Anything else, or a value out of range, is nullopt.
    static std::optional<Currency> parse(std::string_view text);

    constexpr std::int64_t units() const { return units_; }
    double toDouble() const;
    // "-12.3400": always four decimals and a point, no grouping.
    std::string toString() const;

    Currency operator-() const;
    Currency& operator+=(Currency other);
    Currency& operator-=(Currency other);
    Currency& operator*=(std::int64_t factor);
    // The exact product rounded to four decimals, halves to even.
    Currency& operator*=(Currency other);

    friend Currency operator+(Currency a, Currency b) { return a += b; }
    friend Currency operator-(Currency a, Currency b) { return a -= b; }
    friend Currency operator*(Currency a, std::int64_t factor) { return a *= factor; }
    friend Currency operator*(std::int64_t factor, Currency a) { return a *= factor; }
    friend Currency operator*(Currency a, Currency b) { return a *= b; }

    friend constexpr bool operator==(Currency, Currency) = default;
    friend constexpr auto operator<=>(Currency, Currency) = default;

  private:
    constexpr explicit Currency(std::int64_t units) : units_(units) {}

    std::int64_t units_ = 0;
};

}  // namespace cte::model
