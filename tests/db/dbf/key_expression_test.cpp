// Index key expressions: evaluated and encoded to sort right, FOR clauses, refusals.
#include "db/dbf/key_expression.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>

namespace db::dbf {
namespace {

// A SICTEREG-like record with one field of every type a key can read.
const std::vector<FieldDescriptor> kFields = {
    {"CODIGO", FieldType::Character, 1, 6, 0, 0},  {"SERIE", FieldType::Character, 7, 3, 0, 0},
    {"NOME", FieldType::Character, 10, 20, 0, 0},  {"VALOR", FieldType::Numeric, 30, 10, 2, 0},
    {"DATA", FieldType::Date, 40, 8, 0, 0},        {"ATIVO", FieldType::Logical, 48, 1, 0, 0},
    {"QTDE", FieldType::Integer, 49, 4, 0, 0},     {"PRECO", FieldType::Double, 53, 8, 0, 0},
    {"SALDO", FieldType::Currency, 61, 8, 0, 0},   {"MOMENTO", FieldType::DateTime, 69, 8, 0, 0},
    {"STATUS", FieldType::Character, 77, 1, 0, 0},
};
constexpr std::size_t kRecordLength = 78;

struct Record {
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(kRecordLength, ' ');

    Record& set(std::string_view name, std::string_view raw) {
        for (const FieldDescriptor& field : kFields) {
            if (field.name == name) {
                std::memcpy(bytes.data() + field.offset, raw.data(),
                            std::min<std::size_t>(raw.size(), field.length));
            }
        }
        return *this;
    }
    template <typename T>
    Record& setBinary(std::string_view name, T value) {
        char raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));
        return set(name, std::string_view(raw, sizeof(T)));
    }
    RecordView view() const {
        return RecordView{&kFields, bytes, 1, platform::CodePage::Windows1252};
    }
};

Record sample() {
    Record r;
    r.set("CODIGO", "000123").set("SERIE", "001").set("NOME", "jo\xE3o da silva");
    r.set("VALOR", "    123.45").set("DATA", "20240131").set("ATIVO", "T").set("STATUS", "A");
    r.setBinary<std::int32_t>("QTDE", -42).setBinary<double>("PRECO", 2.5);
    r.setBinary<std::int64_t>("SALDO", 123456).setBinary<std::int32_t>("MOMENTO", 2451545);
    r.bytes[73] = r.bytes[74] = r.bytes[75] = r.bytes[76] = 0;
    std::int32_t noon = 43200000;
    std::memcpy(r.bytes.data() + 73, &noon, 4);
    return r;
}

std::string pad(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

struct TextCase {
    const char* expression;
    std::string expectedKey;
};

class CharacterKeys : public ::testing::TestWithParam<TextCase> {};

TEST_P(CharacterKeys, EvaluatesToThePaddedKey) {
    const TextCase& c = GetParam();
    const KeyExpression expression = KeyExpression::parse(c.expression, kFields);
    EXPECT_EQ(expression.type(), ExpressionType::Character);
    EXPECT_EQ(expression.keyLength(), c.expectedKey.size());
    EXPECT_EQ(expression.key(sample().view()), c.expectedKey);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CharacterKeys,
    ::testing::Values(
        TextCase{"CODIGO+SERIE", "000123001"}, TextCase{"codigo + serie", "000123001"},
        TextCase{"SICTEREG.CODIGO+SICTEREG->SERIE", "000123001"},
        TextCase{"UPPER(NOME)", pad("JO\xC3O DA SILVA", 20)},
        TextCase{"UPPE(NOME)", pad("JO\xC3O DA SILVA", 20)},
        TextCase{"LOWER(UPPER(NOME))", pad("jo\xE3o da silva", 20)},
        TextCase{"STR(VALOR,10,2)", "    123.45"}, TextCase{"STR(VALOR)", "       123"},
        TextCase{"STR(VALOR,6,1)", " 123.5"}, TextCase{"STR(VALOR,4,2)", " 123"},
        TextCase{"STR(VALOR,2)", "**"}, TextCase{"STR(QTDE,5)", "  -42"},
        TextCase{"DTOS(DATA)", "20240131"}, TextCase{"DTOS(MOMENTO)", "20000101"},
        TextCase{"LEFT(NOME,4)", "jo\xE3o"}, TextCase{"RIGHT(CODIGO,3)", "123"},
        TextCase{"SUBSTR(NOME,4,5)", "o da "}, TextCase{"SUBS(NOME,18)", "   "},
        TextCase{"ALLTRIM(NOME)+SERIE", pad("jo\xE3o da silva001", 23)},
        TextCase{"LTRIM(STR(QTDE,5))+'|'", pad("-42|", 6)},
        TextCase{"PADL(ALLTRIM(STR(QTDE)),6,'0')", "000-42"},
        TextCase{"PADR(SERIE,5,'_')", "001__"}, TextCase{"TRIM(SERIE)+RTRIM(CODIGO)", "001000123"},
        TextCase{"DTOS(DATA)+CODIGO", "20240131000123"}));

struct ValueCase {
    const char* expression;
    ExpressionType type;
    double number;  // Numeric and Date (julian day)
};

class ValueKeys : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ValueKeys, EvaluatesAndEncodesAsEightSortableBytes) {
    const ValueCase& c = GetParam();
    const KeyExpression expression = KeyExpression::parse(c.expression, kFields);
    const ExpressionValue value = expression.evaluate(sample().view());
    EXPECT_EQ(value.type, c.type);
    EXPECT_DOUBLE_EQ(value.number, c.number);
    EXPECT_EQ(expression.keyLength(), 8u);
    EXPECT_EQ(expression.key(sample().view()), encodeNumericKey(c.number));
}

INSTANTIATE_TEST_SUITE_P(Table, ValueKeys,
                         ::testing::Values(ValueCase{"VALOR", ExpressionType::Numeric, 123.45},
                                           ValueCase{"QTDE", ExpressionType::Numeric, -42},
                                           ValueCase{"PRECO", ExpressionType::Numeric, 2.5},
                                           ValueCase{"SALDO", ExpressionType::Numeric, 12.3456},
                                           ValueCase{"VAL(CODIGO)+1", ExpressionType::Numeric, 124},
                                           ValueCase{"-VALOR", ExpressionType::Numeric, -123.45},
                                           ValueCase{"DATA", ExpressionType::Date, 2460341},
                                           ValueCase{"DATA+1", ExpressionType::Date, 2460342},
                                           ValueCase{"MOMENTO", ExpressionType::Date, 2451545.5}));

TEST(KeyExpressionTest, CaseFollowsTheTableCodePage) {
    // "ação" in OEM 850: c-cedilla 0x87 / 0x80, a-tilde 0xC6 / 0xC7.
    Record record;
    record.set("NOME", "a\x87\xC6o");
    RecordView view = record.view();
    view.codePage = platform::CodePage::Oem850;
    EXPECT_EQ(KeyExpression::parse("UPPER(NOME)", kFields).key(view), pad("A\x80\xC7O", 20));
    view.codePage = platform::CodePage::Windows1252;  // the same bytes are other letters here
    EXPECT_EQ(KeyExpression::parse("UPPER(NOME)", kFields).key(view), pad("A\x87\xC6O", 20));
}

TEST(KeyExpressionTest, BlankNumbersAndDatesReadAsZero) {
    Record blank;
    EXPECT_EQ(KeyExpression::parse("VALOR", kFields).key(blank.view()), encodeNumericKey(0));
    EXPECT_EQ(KeyExpression::parse("DTOS(DATA)", kFields).key(blank.view()), "        ");
    EXPECT_TRUE(
        KeyExpression::parse("EMPTY(DATA) .AND. EMPTY(NOME)", kFields).matches(blank.view()));
}

TEST(KeyExpressionTest, NumericKeysSortLikeTheNumbers) {
    EXPECT_EQ(encodeNumericKey(1.0), std::string("\xBF\xF0\0\0\0\0\0\0", 8));
    EXPECT_EQ(encodeNumericKey(-1.0), std::string("\x40\x0F\xFF\xFF\xFF\xFF\xFF\xFF", 8));
    EXPECT_EQ(encodeNumericKey(-0.0), encodeNumericKey(0.0));
    std::mt19937 random(7);
    std::uniform_real_distribution<double> value(-1e9, 1e9);
    std::vector<double> numbers = {0, -0.5, 0.5, 1e-300, -1e-300, 1e300, -1e300};
    for (int i = 0; i < 500; ++i) {
        numbers.push_back(std::round(value(random) * 100) / 100);
    }
    std::vector<std::string> keys;
    for (double n : numbers) {
        keys.push_back(encodeNumericKey(n));
        EXPECT_EQ(decodeNumericKey(keys.back()), n == 0 ? 0.0 : n);
    }
    std::sort(numbers.begin(), numbers.end());
    std::sort(keys.begin(), keys.end());
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        EXPECT_EQ(decodeNumericKey(keys[i]), numbers[i] == 0 ? 0.0 : numbers[i]);
    }
}

TEST(KeyExpressionTest, JulianDaysOfKnownDates) {
    EXPECT_EQ(julianDay(2000, 1, 1), 2451545);
    EXPECT_EQ(julianDay(1899, 12, 30), 2415019);
    EXPECT_EQ(julianDay(2024, 2, 29) + 1, julianDay(2024, 3, 1));
}

struct ForCase {
    const char* expression;
    bool deleted;
    bool expected;
};

class ForClauses : public ::testing::TestWithParam<ForCase> {};

TEST_P(ForClauses, DecidesWhichRecordsTheTagHolds) {
    const ForCase& c = GetParam();
    Record record = sample();
    record.bytes[0] = c.deleted ? '*' : ' ';
    const KeyExpression expression = KeyExpression::parse(c.expression, kFields);
    ASSERT_EQ(expression.type(), ExpressionType::Logical);
    EXPECT_EQ(expression.matches(record.view()), c.expected) << c.expression;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ForClauses,
    ::testing::Values(ForCase{"!DELETED()", false, true}, ForCase{"!DELETED()", true, false},
                      ForCase{".NOT. DELETED()", true, false},
                      ForCase{"STATUS <> 'C' .AND. !DELETED()", false, true},
                      ForCase{"STATUS # \"A\" .OR. VALOR > 200", false, false},
                      ForCase{"VALOR >= 123.45 .and. QTDE < 0", false, true},
                      ForCase{"SERIE = '00'", false, true}, ForCase{"SERIE == '00'", false, false},
                      ForCase{"SERIE == '001'", false, true}, ForCase{"SERIE = ''", false, true},
                      ForCase{"'silva' $ NOME", false, true}, ForCase{"ATIVO", false, true},
                      ForCase{"ATIVO = .F.", false, false}, ForCase{"DATA > DATA - 1", false, true},
                      ForCase{"DTOS(DATA) <= [20231231]", false, false},
                      ForCase{"(STATUS = 'A' .OR. STATUS = 'X') .AND. !EMPTY(CODIGO)", false,
                              true}));

struct RejectedCase {
    const char* expression;
    const char* messagePart;
};

class RejectedExpressions : public ::testing::TestWithParam<RejectedCase> {};

TEST_P(RejectedExpressions, FailWithAReason) {
    const RejectedCase& c = GetParam();
    try {
        (void)KeyExpression::parse(c.expression, kFields);
        FAIL() << c.expression << " was accepted";
    } catch (const ExpressionError& error) {
        EXPECT_NE(std::string(error.what()).find(c.messagePart), std::string::npos) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, RejectedExpressions,
    ::testing::Values(
        RejectedCase{"SOUNDEX(NOME)", "SOUNDEX"}, RejectedCase{"IIF(ATIVO,NOME,CODIGO)", "IIF"},
        RejectedCase{"NOME+VALOR", "operador"}, RejectedCase{"CIDADE", "CIDADE"},
        RejectedCase{"UPPER(NOME", ")"}, RejectedCase{"UPPER(VALOR)", "UPPER"},
        RejectedCase{"STR(VALOR,QTDE)", "STR"}, RejectedCase{"NOME = 1", "tipos"},
        RejectedCase{"NOME+NOME+NOME+NOME+NOME+NOME+NOME+NOME+NOME+NOME+NOME+NOME+NOME", "240"},
        RejectedCase{"LEFT(NOME,0)", "vazia"}, RejectedCase{"'abc", "aspas"},
        RejectedCase{"CODIGO ; SERIE", ";"}, RejectedCase{"", "incompleta"}));

}  // namespace
}  // namespace db::dbf
