// Number formatting with Brazilian separators and the host's rounding of halves.
#include "platform/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace platform {
namespace {

struct Formatted {
    const char* pattern;
    double value;
    const char* expected;
};

const Formatted kCases[] = {
    // Halves as the decimal text shows them round away from zero, although the binary value
    // lies just below (2.675 is 2.67499999...).
    {"0.00", 2.675, "2,68"},
    {"0.00", 1.005, "1,01"},
    {"#0.00", 0.125, "0,13"},
    {"#0.00", -0.125, "-0,13"},
    {"#0.00", 0.124999, "0,12"},
    {"#0.00", 0.0, "0,00"},
    {"#0.00", -0.004, "0,00"},  // no "-0,00"
    {"#0.00", -0.0, "0,00"},
    {"#0.00", 0.995, "1,00"},
    {"#0.00", 9.995, "10,00"},
    {"##0.00", 1234.5, "1234,50"},
    {"##,###,##0.00", 1234567.891, "1.234.567,89"},
    {"##,###,##0.00", 999.999, "1.000,00"},
    {"##,###,##0.00", -1234.5, "-1.234,50"},
    {"##,###,##0.00", 0.5, "0,50"},
    {"#,##0.00", 123456789012.345, "123.456.789.012,35"},
    {"###,###,###,##0.00", 1500.0, "1.500,00"},
    {"0.0000", 1.23456, "1,2346"},
    {"0.0000", 0.00005, "0,0001"},
    {"0", 2.5, "3"},
    {"0", -2.5, "-3"},
    {"0", 0.4, "0"},
    {"#0.000", 12.3456, "12,346"},
    {"0.##", 1.5, "1,5"},
    {"0.##", 2.0, "2"},
    {"0.0#", 2.0, "2,0"},
    {"#0.00", 1e20, "100000000000000000000,00"},
    {"#0.00", 0.1 + 0.2, "0,30"},
    {"#0.00", 1e-20, "0,00"},
};

TEST(FormatFloat, BrazilianSeparatorsAndDelphiRounding) {
    for (const Formatted& c : kCases) {
        EXPECT_EQ(formatFloat(c.pattern, c.value), c.expected) << c.pattern << " " << c.value;
    }
}

TEST(FormatFloat, NonNumbers) {
    EXPECT_EQ(formatFloat("0.00", std::numeric_limits<double>::quiet_NaN()), "NAN");
    EXPECT_EQ(formatFloat("0.00", std::numeric_limits<double>::infinity()), "INF");
    EXPECT_EQ(formatFloat("0.00", -std::numeric_limits<double>::infinity()), "-INF");
}

TEST(FormatFloat, RejectsPatternsItDoesNotKnow) {
    for (const char* pattern : {"R$ 0.00", "0.00;-0.00", "0.0E+00", "0.0,0"}) {
        EXPECT_THROW(formatFloat(pattern, 1.0), std::invalid_argument) << pattern;
    }
}

}  // namespace
}  // namespace platform
