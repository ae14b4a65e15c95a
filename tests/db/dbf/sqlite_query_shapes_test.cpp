// The shapes of the bill-of-lading query in the DBF back-end's SQLite dialect.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "db/dbf/dbf_backend.h"
#include "db/dbf/dbf_test_support.h"
#include "db/dbf/sqlite_fixture_tables.h"

namespace db::dbf {
namespace {

using test::makeTable;
using test::numberField;
using test::tag;
using test::textField;
using test::typedField;

// The bill of lading query in miniature: its LEFT JOINs, IIF/TRIM fall-backs, the CAST join on
// the carrier and the computed unit type, in the DBF back-end's SQLite dialect.
constexpr const char* kBillQuery =
    "SELECT CT.CODIGO_CRT, ESPECIE, DATA_CRT, PESO, "
    "IIF(TRIM(RC.CGC_CLI) = '' OR RC.CGC_CLI IS NULL, RC.CPF_CLI, RC.CGC_CLI) CNPJ_CPF_REM, "
    "IIF(TRIM(RC.INSEST_CLI) = '' OR RC.INSEST_CLI IS NULL, 'ISENTO', RC.INSEST_CLI) INSEST_REM, "
    "RC.EMAIL EMAIL_REM, "
    "CAST(IIF(TR.TP_UN_TRA IS NULL OR TR.TP_UN_TRA = '', '1', TR.TP_UN_TRA) AS INTEGER) - 1 "
    "TP_UN_TRA, TR.NOME_TRA, EN.NOME_CLI NOME_ENT, EN.CODIGO_CLI COD_ENT, "
    "RC.NOME_CLI AS ESPECIE, DC.EMAIL EMAIL_REM "
    "FROM SICRTC CT "
    "LEFT JOIN CLIENTES RC ON RC.CODIGO_CLI = CT.REMETENTE "
    "LEFT JOIN CLIENTES DC ON DC.CODIGO_CLI = CT.DESTINATA "
    "LEFT JOIN CLIENTES EN ON EN.CODIGO_CLI = CT.CODCLI_ENT "
    "LEFT JOIN SIESTTRA TR ON CAST(TR.CODIGO_TRA AS INTEGER) = CAST(CT.COD_TRANS AS INTEGER) "
    "WHERE CT.CODIGO_CRT = ? AND TRIM(CT.SERIE_CRT) = ?";

class SqliteQueryShapesTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        folder = new test::TempFolder();
        makeTable(*folder / "sicrtc.DBF",
                  {textField("CODIGO_CRT", 6), textField("SERIE_CRT", 3), textField("REMETENTE", 6),
                   textField("DESTINATA", 6), textField("CODCLI_ENT", 6), textField("COD_TRANS", 4),
                   textField("ESPECIE", 10), typedField("DATA_CRT", FieldType::Date),
                   numberField("PESO", 10, 3)},
                  {
                      {"000001", " 1", "000010", "000011", "000099", "0003", "CAIXAS",
                       Date{2024, 3, 1}, 12.5},
                      {"000002", "1", "000011", "000010", "000010", "0004", "FARDOS"},
                      {"000003", "2", "000012", "000012", "", "9", "", Value{}, Value{}},
                  },
                  {tag("SICODCRT", "CODIGO_CRT+SERIE_CRT")});
        makeTable(*folder / "CLIENTES.dbf",
                  {textField("CODIGO_CLI", 6), textField("NOME_CLI", 20), textField("CGC_CLI", 18),
                   textField("CPF_CLI", 14), textField("INSEST_CLI", 14), textField("EMAIL", 30)},
                  {
                      {"000010", "EMPRESA A", "12345678000195", "", "123456", "a@a.com.br"},
                      {"000011", "PESSOA B", "", "12345678909", "", "b@b.com.br"},
                      {"000012", "SEM DOCUMENTO", "   ", "", "  ", ""},
                  },
                  {tag("CODCLI", "CODIGO_CLI")});
        makeTable(
            *folder / "SIESTTRA.DBF",
            {numberField("CODIGO_TRA", 4), textField("NOME_TRA", 20), textField("TP_UN_TRA", 1)},
            {{std::int64_t{3}, "CARRETA", "2"}, {std::int64_t{4}, "TRUCK", ""}});
    }
    static void TearDownTestSuite() { delete folder; }

    static test::TempFolder* folder;
    DbfBackend backend{DbfFolders{folder->path(), folder->path()}};
};

test::TempFolder* SqliteQueryShapesTest::folder = nullptr;

TEST_F(SqliteQueryShapesTest, PartyFallBacksCarrierUnitAndMissingJoins) {
    const struct {
        const char* number;
        const char* series;
        const char* cnpjCpf;
        const char* stateRegistration;
        std::int64_t unitType;
        const char* carrier;
        bool deliveryMissing;
    } cases[] = {
        {"000001", "1", "12345678000195    ", "123456        ", 1, "CARRETA", true},
        {"000002", "1", "12345678909   ", "ISENTO", 0, "TRUCK", false},
        {"000003", "2", "              ", "ISENTO", 0, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        auto row = backend.select(kBillQuery, {c.number, c.series});
        ASSERT_TRUE(row->next());
        EXPECT_EQ(row->text("cnpj_cpf_rem"), c.cnpjCpf);
        EXPECT_EQ(row->text("INSEST_REM"), c.stateRegistration);
        EXPECT_EQ(row->integer("TP_UN_TRA"), c.unitType);
        EXPECT_EQ(row->text("NOME_TRA").substr(0, std::string(c.carrier).size()), c.carrier);
        EXPECT_EQ(row->isNull("NOME_ENT"), c.deliveryMissing);
        if (c.deliveryMissing) {
            EXPECT_EQ(row->text("NOME_ENT"), "");
            EXPECT_EQ(row->integer("COD_ENT"), 0);
        }
        EXPECT_FALSE(row->next());
    }
}

TEST_F(SqliteQueryShapesTest, TheFirstOfTwoColumnsWithOneNameIsRead) {
    auto row = backend.select(kBillQuery, {"000001", "1"});
    ASSERT_TRUE(row->next());
    EXPECT_EQ(row->text("ESPECIE"), "CAIXAS    ");
    EXPECT_EQ(row->text("email_rem"), "a@a.com.br                    ");
    const auto columns = row->columns();
    EXPECT_EQ(std::count(columns.begin(), columns.end(), "ESPECIE"), 2);
}

TEST_F(SqliteQueryShapesTest, NullsReadAsEmptyZeroOrNoDate) {
    const struct {
        const char* number;
        std::optional<Date> date;
        double weight;
        bool weightNull;
    } cases[] = {
        {"000001", Date{2024, 3, 1}, 12.5, false},
        {"000003", std::nullopt, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        auto row =
            backend.select("SELECT DATA_CRT, PESO FROM SICRTC WHERE CODIGO_CRT = ?", {c.number});
        ASSERT_TRUE(row->next());
        EXPECT_EQ(row->date("DATA_CRT"), c.date);
        EXPECT_EQ(row->real("PESO"), c.weight);
        EXPECT_EQ(row->isNull("PESO"), c.weightNull);
        EXPECT_EQ(row->text("PESO").empty(), c.weightNull);
    }
}

TEST_F(SqliteQueryShapesTest, DatesAreReadFromDateAndTextColumns) {
    const struct {
        const char* expression;
        std::optional<Date> expected;
        bool refused = false;
    } cases[] = {
        {"DATA_CRT", Date{2024, 3, 1}},
        {"'2024-03-01 10:11:12'", Date{2024, 3, 1}},
        {"'01/03/2024'", Date{2024, 3, 1}},
        {"'  /  /    '", std::nullopt},
        {"''", std::nullopt},
        {"NULL", std::nullopt},
        {"'amanhã'", std::nullopt, true},
        {"'31/02/2024x'", std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        auto row = backend.select(std::string("SELECT ") + c.expression +
                                  " D FROM SICRTC WHERE CODIGO_CRT = '000001'");
        ASSERT_TRUE(row->next());
        if (c.refused) {
            EXPECT_THROW(row->date("D"), Error);
        } else {
            EXPECT_EQ(row->date("D"), c.expected);
        }
    }
}

TEST_F(SqliteQueryShapesTest, TheSeriesFilterTrimsTheStoredSeriesButTheNumberIsExact) {
    const struct {
        const char* number;
        const char* series;
        bool found;
    } cases[] = {
        {"000001", "1", true}, {"000001", " 1", false}, {"1", "1", false},
        {"000002", "1", true}, {"000002", "01", false}, {"000003", "2", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.number) + "/" + c.series);
        auto row = backend.select(kBillQuery, {c.number, c.series});
        EXPECT_EQ(row->next(), c.found);
    }
}

TEST_F(SqliteQueryShapesTest, ReadingAColumnTheQueryLacksIsAnError) {
    auto row = backend.select(kBillQuery, {"000001", "1"});
    ASSERT_TRUE(row->next());
    try {
        row->text("CFOP_NF");
        FAIL();
    } catch (const Error& error) {
        EXPECT_NE(std::string(error.what()).find("CFOP_NF"), std::string::npos);
    }
}

}  // namespace
}  // namespace db::dbf
