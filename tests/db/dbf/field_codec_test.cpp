// Field values to and from their stored bytes: numbers, dates, memos, code pages, nulls.
#include <gtest/gtest.h>

#include "db/dbf/field_codec.h"
#include "db/dbf/language_driver.h"
#include "db/dbf/record.h"

namespace db::dbf {
namespace {

std::vector<std::uint8_t> bytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}
std::string textOf(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

struct NumberCase {
    FieldDescriptor field;
    double value;
    const char* stored;  // nullptr: refused
};

TEST(FieldCodec, NumericTextIsRightAlignedRoundedOrRefused) {
    const FieldDescriptor n82{"V", FieldType::Numeric, 1, 8, 2, 0};
    const FieldDescriptor n50{"V", FieldType::Numeric, 1, 5, 0, 0};
    const NumberCase cases[] = {
        {n82, 1234.5, " 1234.50"},
        {n82, -0.004, "    0.00"},
        {n82, 0.005, "    0.01"},
        {n82, -9999.99, "-9999.99"},
        {n82, 99999.99, "99999.99"},
        {n82, 100000, nullptr},
        {n50, 12345, "12345"},
        {n50, -1234, "-1234"},
        {n50, 123456, nullptr},
        {n50, 2.5, "    2"},
        {n82, std::numeric_limits<double>::infinity(), nullptr},
    };
    for (const NumberCase& c : cases) {
        std::vector<std::uint8_t> bytes(c.field.length, '#');
        const bool stored = encodeNumber(c.field, c.value, bytes);
        if (c.stored == nullptr) {
            EXPECT_FALSE(stored) << c.value;
            EXPECT_EQ(textOf(bytes), std::string(c.field.length, '#')) << "untouched";
        } else {
            EXPECT_TRUE(stored) << c.value;
            EXPECT_EQ(textOf(bytes), c.stored);
        }
    }
}

TEST(FieldCodec, LargeIntegersKeepEveryDigit) {
    const FieldDescriptor n18{"V", FieldType::Numeric, 1, 18, 0, 0};
    std::vector<std::uint8_t> bytes(18);
    ASSERT_TRUE(encodeInteger(n18, 123456789012345678, bytes));
    EXPECT_EQ(textOf(bytes), "123456789012345678");
    EXPECT_EQ(decodeInteger(n18, bytes), 123456789012345678);
}

struct DecodeCase {
    const char* stored;
    std::optional<double> number;
};

TEST(FieldCodec, NumericTextThatIsNotANumberReadsAsBlank) {
    const DecodeCase cases[] = {{"   12.50", 12.5},         {"  -3    ", -3.0},
                                {"   +7   ", 7.0},          {"        ", std::nullopt},
                                {"  1,50  ", std::nullopt}, {"********", std::nullopt},
                                {" 1 2    ", std::nullopt}};
    for (const DecodeCase& c : cases) {
        EXPECT_EQ(decodeNumericText(bytesOf(c.stored)), c.number) << c.stored;
    }
}

TEST(FieldCodec, DatesAreCheckedBothWays) {
    const FieldDescriptor d{"D", FieldType::Date, 1, 8, 0, 0};
    struct Case {
        const char* stored;
        std::optional<db::Date> date;
    };
    const Case reads[] = {
        {"20240229", db::Date{2024, 2, 29}}, {"20230229", std::nullopt},
        {"        ", std::nullopt},          {"2024-1-1", std::nullopt},
        {"00000000", std::nullopt},          {"99991231", db::Date{9999, 12, 31}}};
    for (const Case& c : reads) {
        EXPECT_EQ(decodeDate(d, bytesOf(c.stored)), c.date) << c.stored;
    }
    std::vector<std::uint8_t> bytes(8, '#');
    EXPECT_FALSE(encodeDate(d, db::Date{2023, 2, 29}, bytes));
    EXPECT_FALSE(encodeDate(d, db::Date{2024, 13, 1}, bytes));
    EXPECT_TRUE(encodeDate(d, db::Date{1900, 3, 1}, bytes));
    EXPECT_EQ(textOf(bytes), "19000301");
    EXPECT_TRUE(encodeDate(d, std::nullopt, bytes));
    EXPECT_EQ(textOf(bytes), "        ");
}

TEST(FieldCodec, DateTimeIsAJulianDayAndMillisecondsSinceMidnight) {
    const FieldDescriptor t{"T", FieldType::DateTime, 1, 8, 0, 0};
    std::vector<std::uint8_t> bytes(8);
    ASSERT_TRUE(encodeDateTime(t, platform::DateTimeParts{2000, 1, 1, 12, 0, 0, 5}, bytes));
    const std::vector<std::uint8_t> expected{0x59, 0x68, 0x25, 0x00,   // 2451545
                                             0x05, 0x2E, 0x93, 0x02};  // 43200005 ms
    EXPECT_EQ(bytes, expected);
    const auto parts = decodeDateTime(t, bytes);
    ASSERT_TRUE(parts);
    EXPECT_EQ(std::tie(parts->year, parts->month, parts->day, parts->hour, parts->millisecond),
              std::make_tuple(2000, 1, 1, 12, 5));
    EXPECT_EQ(decodeDateTime(t, std::vector<std::uint8_t>(8, 0)), std::nullopt);
    EXPECT_FALSE(encodeDateTime(t, platform::DateTimeParts{2024, 1, 1, 24, 0, 0, 0}, bytes));
}

TEST(FieldCodec, MemoPointers) {
    struct Case {
        std::string stored;
        std::optional<std::uint32_t> block;
    };
    const Case cases[] = {{"        12", 12u},
                          {"0000000012", 12u},
                          {"          ", 0u},
                          {std::string(10, '\0'), 0u},
                          {"   12a    ", std::nullopt},
                          {"9999999999", std::nullopt},
                          {std::string("\x08\0\0\0", 4), 8u}};
    for (const Case& c : cases) {
        EXPECT_EQ(decodeMemoBlock(bytesOf(c.stored)), c.block) << c.stored;
    }
    std::vector<std::uint8_t> ascii(10);
    encodeMemoBlock(8, ascii);
    EXPECT_EQ(textOf(ascii), "         8");
}

TEST(LanguageDriver, CodePagesOfTheHeaderByte) {
    struct Case {
        std::uint8_t driver;
        platform::CodePage page;
    };
    const Case cases[] = {
        {0x00, platform::CodePage::Windows1252}, {0x01, platform::CodePage::Oem437},
        {0x02, platform::CodePage::Oem850},      {0x03, platform::CodePage::Windows1252},
        {0x57, platform::CodePage::Windows1252}, {0x1B, platform::CodePage::Oem437},
        {0x25, platform::CodePage::Oem850},      {0x37, platform::CodePage::Oem850}};
    for (const Case& c : cases) {
        EXPECT_EQ(codePageForLanguageDriver(c.driver), c.page) << int(c.driver);
    }
    for (auto page : {platform::CodePage::Windows1252, platform::CodePage::Oem850,
                      platform::CodePage::Oem437}) {
        EXPECT_EQ(codePageForLanguageDriver(languageDriverFor(page)), page);
    }
}

}  // namespace
}  // namespace db::dbf

namespace db::dbf {
namespace {

TEST(NullFlags, OnlyNullableAndVariableLengthFieldsTakeBits) {
    // A C(1) null, B N(1), C V(2) null (length bit, then null bit), D C(1) null, _NullFlags.
    const std::vector<FieldDescriptor> fields{
        {"A", FieldType::Character, 1, 1, 0, 0x02},
        {"B", FieldType::Numeric, 2, 1, 0, 0},
        {"C", FieldType::Varchar, 3, 2, 0, 0x02},
        {"D", FieldType::Character, 5, 1, 0, 0x02},
        {"_NULLFLAGS", static_cast<FieldType>('0'), 6, 1, 0, 0x05}};
    struct Case {
        std::uint8_t flags;
        bool a, b, c, d;
    };
    const Case cases[] = {{0x00, false, false, false, false}, {0x01, true, false, false, false},
                          {0x02, false, false, false, false},  // C's length bit only
                          {0x04, false, false, true, false},  {0x08, false, false, false, true},
                          {0x0D, true, false, true, true}};
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> record{' ', 'a', '1', 'x', 'y', 'd', c.flags};
        EXPECT_EQ(nullFlagSet(fields, record, 0), c.a) << int(c.flags);
        EXPECT_EQ(nullFlagSet(fields, record, 1), c.b) << int(c.flags);
        EXPECT_EQ(nullFlagSet(fields, record, 2), c.c) << int(c.flags);
        EXPECT_EQ(nullFlagSet(fields, record, 3), c.d) << int(c.flags);
    }
}

}  // namespace
}  // namespace db::dbf
