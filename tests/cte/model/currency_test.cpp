// The four-decimal money type: exact rounding of doubles, parsing, text and overflow.
#include "cte/model/currency.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <stdexcept>
#include <vector>

namespace cte::model {
namespace {

// Checks a money type that stores an amount as a 64-bit count of ten-thousandths, so 1.00 is 10000
// units. Tables pair an input with the units expected from each way in: doubles rounded to cents
// or to four decimals, decimal text, and products of two amounts. Ties go to the even neighbour,
// judged on the exact value. What does not fit is refused, with std::overflow_error from doubles
// and arithmetic and with an empty optional from parsing.
struct Rounded {
    double value;
    // Counted in units even when the rounding is to cents, so those results end in 00: 0.375
    // becomes 0.38, held as 3800.
    std::int64_t expectedUnits;
};

// Expected results are those of exact decimal arithmetic on the double's binary value. Many
// rows are ones where scaling the double by 100 in floating point lands on (or across) a half
// and would round the other way.
const Rounded kToCents[] = {
    {100.125, 1001200},  // exactly halfway in binary: to the even neighbour
    {0.125, 1200},
    {0.375, 3800},
    {-0.125, -1200},
    {1.005, 10000},              // 1.00499999999999989...
    {1.115, 11100},              // 1.11499999999999999...; 1.115 * 100 is 111.50000000000001
    {2.675, 26700},              // 2.67499999999999982...
    {2.345, 23500},              // 2.34500000000000019...: above the half
    {-2.345, -23500},            // symmetric
    {8.345, 83500},              // 8.34500000000000063...
    {0.005, 100},                // 0.00500000000000000010...; 0.005 * 100 is exactly 0.5
    {0.015, 100},                // 0.01499999999999999944...; 0.015 * 100 is exactly 1.5
    {0.065, 700},                // 0.06500000000000000222...; 0.065 * 100 is exactly 6.5
    {1234567.895, 12345679000},  // 1234567.89500000001862...
    {1.0000000000000002, 10000},
    {1e-300, 0},
    {-0.0, 0},
    {1000.0, 10000000},
    {92233720368547.75, 922337203685477500},
};

TEST(CurrencyRoundedToCents, HalvesToEvenOnTheExactBinaryValue) {
    for (const Rounded& c : kToCents) {
        EXPECT_EQ(Currency::roundedToCents(c.value).units(), c.expectedUnits) << c.value;
    }
}

// A second opinion over many values: with a 64-bit mantissa, long double holds the product of
// a double and 100 exactly, and nearbyintl rounds it to even at halves.
TEST(CurrencyRoundedToCents, AgreesWithExactExtendedPrecisionOverManyValues) {
    // A double has 53 significant bits and 100 needs 7, so the product takes at most 60. With a
    // narrower long double the reference itself would be rounded, so the test is skipped there.
    if constexpr (std::numeric_limits<long double>::digits < 64) {
        GTEST_SKIP() << "long double cannot hold the exact product here";
    }
    // Rounds to whole cents, then scales to units: 0.125 * 100 is 12.5, which goes to 12 and then
    // 1200. nearbyintl follows the current rounding mode, which is half to even unless a program
    // changes it.
    const auto expectedUnits = [](double value) {
        return static_cast<std::int64_t>(std::nearbyintl(static_cast<long double>(value) * 100)) *
               100;
    };
    std::vector<double> values;
    // Covers -100.000 to 100.000 in steps of a thousandth. Few of the x.xx5 values are exact in
    // binary: 1.005 is held just below its half and 2.345 just above.
    for (int thousandths = -100000; thousandths <= 100000; ++thousandths) {
        values.push_back(thousandths / 1000.0);  // every x.xx5 is an awkward half
    }
    // A fixed seed, so a failing value comes up again on the next run.
    std::mt19937_64 random(20261214);
    // Drawing the exponent instead of the value spreads the samples evenly over the magnitudes
    // from 1e-12 to 1e13, which stays below the type's limit of about 9.2e14.
    std::uniform_real_distribution<double> exponent(-12.0, 13.0);
    for (int i = 0; i < 30000; ++i) {
        values.push_back(std::pow(10.0, exponent(random)) * (i % 2 == 0 ? 1 : -1));
    }
    for (const double value : values) {
        // ASSERT stops at the first mismatch; with some 230000 values a systematic error would
        // otherwise flood the output.
        ASSERT_EQ(Currency::roundedToCents(value).units(), expectedUnits(value)) << value;
    }
}

// Ties now sit at half a unit, the fifth decimal: 0.03125 is exactly 312.5 units and goes down to
// 312, while 0.09375 is 937.5 and goes up to 938.
const Rounded kToUnits[] = {
    {12.3456, 123456},  // held as 12.34559999...: four decimals kept
    {1.23456, 12346},
    {0.00005, 1},  // 5.00000000000000002396e-05
    {0.00015, 1},  // 1.49999999999999986859e-04
    {2.00025, 20002},
    {0.03125, 312},  // exactly 312.5 units: to even
    {0.09375, 938},  // exactly 937.5 units: to even
    {-0.03125, -312},
    {0.30000000000000004, 3000},
    {922337203685477.5, 9223372036854775000},
    {-922337203685477.5, -9223372036854775000},
};

TEST(CurrencyFromDouble, KeepsFourDecimalsRoundingHalvesToEven) {
    for (const Rounded& c : kToUnits) {
        EXPECT_EQ(Currency::fromDouble(c.value).units(), c.expectedUnits) << c.value;
    }
}

TEST(CurrencyFromDouble, RejectsWhatDoesNotFit) {
    // Doubles of this size are 0.125 apart, so 922337203685477.6 is held as 922337203685477.625,
    // the first double above the limit of 922337203685477.5807. NaN compares false with any bound,
    // so a check that asks only whether a value is too large would let it through.
    const double rejected[] = {922337203685477.6, -922337203685477.7, 1e300,
                               std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity()};
    for (const double value : rejected) {
        EXPECT_THROW(Currency::fromDouble(value), std::overflow_error) << value;
        EXPECT_THROW(Currency::roundedToCents(value), std::overflow_error) << value;
    }
}

struct Parsed {
    const char* text;
    // Empty when parse must refuse the text; malformed input and overflow are reported the same
    // way, without an exception.
    std::optional<std::int64_t> expectedUnits;
};

// One separator at most, comma or point, so "1,234.5" is refused rather than read as thousands.
// Rounding looks at all the digits: 1.23445 is a tie and goes to 12344, but 1.234450001 lies above
// it and goes to 12345. The magnitude 922337203685477.5808 fits only with a minus sign.
const Parsed kParsed[] = {
    {"12.34", 123400},
    {"12,34", 123400},
    {" -0.5 ", -5000},
    {"+7", 70000},
    {".25", 2500},
    {"3.", 30000},
    {"1.23455", 12346},  // exact decimal tie: to even
    {"1.23445", 12344},
    {"1.234450001", 12345},
    {"0.00009", 1},
    {"922337203685477.5807", std::numeric_limits<std::int64_t>::max()},
    {"-922337203685477.5808", std::numeric_limits<std::int64_t>::min()},
    {"922337203685477.5808", std::nullopt},
    {"99999999999999999999999999", std::nullopt},
    {"", std::nullopt},
    {"-", std::nullopt},
    {"1.2.3", std::nullopt},
    {"1,234.5", std::nullopt},
    {"12a", std::nullopt},
    {"1e3", std::nullopt},
};

TEST(CurrencyParse, DecimalTextWithEitherSeparator) {
    for (const Parsed& c : kParsed) {
        const std::optional<Currency> parsed = Currency::parse(c.text);
        // Must hold before the values are compared: if parse accepted a text that should be
        // refused, *c.expectedUnits would read an empty optional.
        ASSERT_EQ(parsed.has_value(), c.expectedUnits.has_value()) << '"' << c.text << '"';
        if (parsed) {
            EXPECT_EQ(parsed->units(), *c.expectedUnits) << c.text;
        }
    }
}

TEST(CurrencyText, FourDecimalsAndBackAgain) {
    // Matched by position with the texts below. For -5000 the whole part is zero and cannot carry
    // the sign, and the minimum has no positive counterpart in 64 bits, so it cannot simply be
    // negated for printing.
    const std::int64_t units[] = {0,
                                  1,
                                  -1,
                                  123400,
                                  -5000,
                                  1000000,
                                  999999,
                                  -10000,
                                  std::numeric_limits<std::int64_t>::max(),
                                  std::numeric_limits<std::int64_t>::min()};
    const char* expected[] = {"0.0000",
                              "0.0001",
                              "-0.0001",
                              "12.3400",
                              "-0.5000",
                              "100.0000",
                              "99.9999",
                              "-1.0000",
                              "922337203685477.5807",
                              "-922337203685477.5808"};
    for (std::size_t i = 0; i < std::size(units); ++i) {
        const Currency value = Currency::fromUnits(units[i]);
        EXPECT_EQ(value.toString(), expected[i]);
        // parse returns an optional, which equals a Currency only when it holds that very value,
        // so a refused text fails here too.
        EXPECT_EQ(Currency::parse(value.toString()), value);
    }
}

struct Product {
    // Multiplying two unit counts scales twice, so the product is divided by 10000: 25000 * 40000
    // = 1000000000, giving 100000 units.
    std::int64_t a, b;  // units
    std::int64_t expected;
};

// A negative tie mirrors the positive one: -3 * 5000 = -15000, or -1.5 units, which goes to -2.
const Product kProducts[] = {
    {25000, 40000, 100000},  // 2.5 * 4 = 10
    {1, 5000, 0},            // 0.00005: tie to even 0
    {3, 5000, 2},            // 0.00015: tie to even 0.0002
    {1, 5001, 1},            // 0.00005001: above the half
    {-3, 5000, -2},
    {1000000, 125000, 12500000},  // 100 * 12.5% as a rate of 12.5
    {123456, -10000, -123456},
};

TEST(CurrencyArithmetic, ProductOfTwoAmountsRoundsHalvesToEven) {
    for (const Product& c : kProducts) {
        EXPECT_EQ((Currency::fromUnits(c.a) * Currency::fromUnits(c.b)).units(), c.expected)
            << c.a << " * " << c.b;
    }
}

TEST(CurrencyArithmetic, SumsDifferencesAndIntegerProductsAreExact) {
    // The double 0.1 is inexact, but it becomes exactly 1000 units here, so ten additions make
    // 10000.
    const Currency tenth = Currency::fromDouble(0.1);
    Currency sum;
    for (int i = 0; i < 10; ++i) {
        sum += tenth;
    }
    EXPECT_EQ(sum, Currency::fromInteger(1));  // no drift, unlike ten doubles
    EXPECT_EQ(Currency::fromInteger(1000) - Currency::fromInteger(200), Currency::fromInteger(800));
    // An integer factor is not in units, so the product is not divided back: 12345 * 3 = 37035.
    EXPECT_EQ(Currency::fromUnits(12345) * 3, Currency::fromUnits(37035));
    EXPECT_EQ(-Currency::fromUnits(5), Currency::fromUnits(-5));
    EXPECT_LT(Currency::fromUnits(-1), Currency());
    EXPECT_DOUBLE_EQ(Currency::fromUnits(123456).toDouble(), 12.3456);
}

TEST(CurrencyArithmetic, OverflowRaisesInsteadOfWrapping) {
    const Currency top = Currency::fromUnits(std::numeric_limits<std::int64_t>::max());
    const Currency bottom = Currency::fromUnits(std::numeric_limits<std::int64_t>::min());
    EXPECT_THROW(top + Currency::fromUnits(1), std::overflow_error);
    EXPECT_THROW(bottom - Currency::fromUnits(1), std::overflow_error);
    EXPECT_THROW(top * 2, std::overflow_error);
    // The minimum negated is 9223372036854775808, one more than the maximum.
    EXPECT_THROW(-bottom, std::overflow_error);
    // The raw product is maximum * 20000, far beyond 64 bits, and after division by 10000 it is
    // still twice the maximum.
    EXPECT_THROW(top * Currency::fromInteger(2), std::overflow_error);
    // fromInteger multiplies by 10000, so a thousandth of the maximum ends up about ten times over
    // the range.
    EXPECT_THROW(Currency::fromInteger(std::numeric_limits<std::int64_t>::max() / 1000),
                 std::overflow_error);
}

}  // namespace
}  // namespace cte::model
