// Every field type reads back as written in each table format; edits touch one record.
#include <gtest/gtest.h>

#include "db/dbf/table.h"
#include "dbf_test_support.h"

namespace db::dbf {
namespace {

using test::TempFolder;

struct FormatCase {
    const char* name;
    TableFormat format;
    std::uint8_t version;  // with a memo field
    const char* memoFile;
};

class TableRoundTrip : public ::testing::TestWithParam<FormatCase> {
  protected:
    std::vector<FieldDescriptor> fieldsFor(TableFormat format) const {
        std::vector<FieldDescriptor> fields{
            {"NOME", FieldType::Character, 0, 20, 0, 0}, {"VALOR", FieldType::Numeric, 0, 12, 2, 0},
            {"CODIGO", FieldType::Numeric, 0, 9, 0, 0},  {"DATA", FieldType::Date, 0, 8, 0, 0},
            {"ATIVO", FieldType::Logical, 0, 1, 0, 0},   {"OBS", FieldType::Memo, 0, 10, 0, 0},
        };
        if (format != TableFormat::DBase3) {
            fields.push_back({"PESO", FieldType::Float, 0, 10, 3, 0});
        }
        if (format == TableFormat::VisualFoxPro) {
            fields.push_back({"QTDE", FieldType::Integer, 0, 4, 0, 0});
            fields.push_back({"TAXA", FieldType::Double, 0, 8, 4, 0});
            fields.push_back({"PRECO", FieldType::Currency, 0, 8, 0, 0});
            fields.push_back({"MOMENTO", FieldType::DateTime, 0, 8, 0, 0});
        }
        return fields;
    }

    TempFolder folder;
};

TEST_P(TableRoundTrip, EveryTypeReadsBackAsWritten) {
    const FormatCase& param = GetParam();
    const auto path = folder / "CTEENV.DBF";
    {
        Table table = Table::create(path, fieldsFor(param.format), param.format,
                                    platform::CodePage::Windows1252);
        EXPECT_EQ(table.version(), param.version);
        RecordEditor first = table.append();
        first.setText("nome", "Transportes São João");
        first.setNumber("VALOR", -1234.5);
        first.setInteger("CODIGO", 123456789);
        first.setDate("DATA", db::Date{2024, 2, 29});
        first.setLogical("ATIVO", true);
        first.setText("OBS", "Observação\r\nsegunda linha");
        if (param.format != TableFormat::DBase3) {
            first.setNumber("PESO", 12.3456);
        }
        if (param.format == TableFormat::VisualFoxPro) {
            first.setInteger("QTDE", -2000000000);
            first.setNumber("TAXA", 3.14159);
            first.setNumber("PRECO", 1999.9999);
            first.setDateTime("MOMENTO", platform::DateTimeParts{2026, 12, 14, 9, 5, 7, 0});
        }
        EXPECT_EQ(first.post(), 1u);
        EXPECT_EQ(table.append().post(), 2u);  // all blank
    }
    ASSERT_TRUE(std::filesystem::exists(folder / param.memoFile));

    Table table = Table::open(path);
    ASSERT_EQ(table.recordCount(), 2u);
    const Record first = table.readRecord(1);
    EXPECT_EQ(first.text("NOME"), "Transportes São João");
    EXPECT_DOUBLE_EQ(first.real("VALOR"), -1234.5);
    EXPECT_EQ(first.text("VALOR"), "    -1234.50");
    EXPECT_EQ(first.integer("CODIGO"), 123456789);
    EXPECT_EQ(first.date("DATA"), (db::Date{2024, 2, 29}));
    EXPECT_EQ(first.logical("ATIVO"), true);
    EXPECT_EQ(first.text("OBS"), "Observação\r\nsegunda linha");
    if (param.format != TableFormat::DBase3) {
        EXPECT_EQ(first.text("PESO"), "    12.346");
    }
    if (param.format == TableFormat::VisualFoxPro) {
        EXPECT_EQ(first.integer("QTDE"), -2000000000);
        EXPECT_DOUBLE_EQ(first.real("TAXA"), 3.14159);
        EXPECT_DOUBLE_EQ(first.real("PRECO"), 1999.9999);
        const auto moment = first.dateTime("MOMENTO");
        ASSERT_TRUE(moment);
        EXPECT_EQ(std::tie(moment->year, moment->month, moment->day, moment->hour, moment->minute,
                           moment->second),
                  std::make_tuple(2026, 12, 14, 9, 5, 7));
    }
    const Record blank = table.readRecord(2);
    EXPECT_EQ(blank.text("NOME"), std::string(20, ' '));
    EXPECT_EQ(blank.value("VALOR"), db::Value());
    EXPECT_EQ(blank.date("DATA"), std::nullopt);
    EXPECT_EQ(blank.logical("ATIVO"), std::nullopt);
    EXPECT_EQ(blank.text("OBS"), "");
    EXPECT_FALSE(blank.deleted());

    const auto bytes = test::readFile(path);
    EXPECT_EQ(bytes.back(), 0x1A) << "end-of-file marker after the last record";
}

TEST_P(TableRoundTrip, EditRewritesOnlyTheRecordAndKeepsOlderMemos) {
    const FormatCase& param = GetParam();
    const auto path = folder / "tab.dbf";
    Table table =
        Table::create(path, fieldsFor(param.format), param.format, platform::CodePage::Oem850);
    for (const char* name : {"primeiro", "segundo", "terceiro"}) {
        RecordEditor editor = table.append();
        editor.setText("NOME", name);
        editor.setText("OBS", std::string("memo do ") + name);
        editor.post();
    }
    const auto before = test::readFile(path);

    RecordEditor editor = table.edit(2);
    editor.setText("OBS", std::string(300, 'x') + "ç");
    editor.setNumber("VALOR", 7.25);
    editor.post();
    table.deleteRecord(3);

    const auto after = test::readFile(path);
    ASSERT_EQ(before.size(), after.size());
    const std::size_t headerLength = before[8] | (before[9] << 8);
    const std::size_t recordLength = before[10] | (before[11] << 8);
    for (std::size_t at = 0; at < before.size(); ++at) {
        const bool inRecord2or3 =
            at >= headerLength + recordLength && at < headerLength + 3 * recordLength;
        if (!inRecord2or3) {
            ASSERT_EQ(before[at], after[at]) << "byte " << at << " outside the edited records";
        }
    }
    Table reopened = Table::open(path, OpenMode::ReadOnly);
    EXPECT_EQ(reopened.readRecord(1).text("OBS"), "memo do primeiro");
    EXPECT_EQ(reopened.readRecord(2).text("OBS"), std::string(300, 'x') + "ç");
    EXPECT_DOUBLE_EQ(reopened.readRecord(2).real("VALOR"), 7.25);
    EXPECT_TRUE(reopened.readRecord(3).deleted());
    EXPECT_EQ(reopened.readRecord(3).text("OBS"), "memo do terceiro");
    table.recallRecord(3);
    EXPECT_FALSE(reopened.readRecord(3).deleted());
}

INSTANTIATE_TEST_SUITE_P(
    Formats, TableRoundTrip,
    ::testing::Values(FormatCase{"dBaseIII", TableFormat::DBase3, 0x83, "CTEENV.DBT"},
                      FormatCase{"FoxPro2", TableFormat::FoxPro2, 0xF5, "CTEENV.FPT"},
                      FormatCase{"VisualFoxPro", TableFormat::VisualFoxPro, 0x30, "CTEENV.FPT"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(WideCharacterField, SixHundredCharactersKeepTheirLengthInTheDecimalsByte) {
    TempFolder folder;
    const auto path = folder / "CTEENV.DBF";
    const std::string address(590, 'a');
    {
        Table table = Table::create(path,
                                    {{"CODIGO", FieldType::Numeric, 0, 9, 0, 0},
                                     {"EMAIL", FieldType::Character, 0, 600, 0, 0},
                                     {"STATUS", FieldType::Character, 0, 1, 0, 0}},
                                    TableFormat::FoxPro2, platform::CodePage::Windows1252);
        RecordEditor editor = table.append();
        editor.setText("EMAIL", address + "@b.com.br");
        editor.setText("STATUS", "N");
        editor.post();
    }
    const auto bytes = test::readFile(path);
    const std::size_t emailDescriptor = 32 + 32;
    EXPECT_EQ(bytes[emailDescriptor + 16], 600 % 256);
    EXPECT_EQ(bytes[emailDescriptor + 17], 600 / 256);
    EXPECT_EQ(bytes[10] | (bytes[11] << 8), 1 + 9 + 600 + 1);

    Table table = Table::open(path);
    EXPECT_EQ(table.fields()[1].length, 600);
    EXPECT_EQ(table.readRecord(1).text("EMAIL"), address + "@b.com.br ");
    EXPECT_EQ(table.readRecord(1).text("STATUS"), "N");
}

TEST(RecordEditor, RefusesValuesThatDoNotFitAndWritesNothing) {
    TempFolder folder;
    const auto path = folder / "t.dbf";
    Table table = Table::create(path,
                                {{"N", FieldType::Numeric, 0, 5, 2, 0},
                                 {"D", FieldType::Date, 0, 8, 0, 0},
                                 {"C", FieldType::Character, 0, 3, 0, 0}},
                                TableFormat::FoxPro2, platform::CodePage::Windows1252);
    table.append().post();
    RecordEditor editor = table.edit(1);
    struct Case {
        const char* field;
        db::Value value;
    };
    const Case refused[] = {
        {"N", 1000.0},                     // "1000.00" is 7 wide
        {"N", std::string("doze")},        // not a number
        {"D", db::Date{2023, 2, 29}},      // no such day
        {"D", std::string("2024-01-01")},  // not YYYYMMDD
        {"C", std::int64_t{5}},            // a number is not text
    };
    for (const Case& c : refused) {
        try {
            editor.setValue(c.field, c.value);
            ADD_FAILURE() << "accepted a value for " << c.field;
        } catch (const db::Error& error) {
            EXPECT_NE(std::string(error.what()).find(path.string()), std::string::npos)
                << error.what();
        }
    }
    editor.setValue("C", std::string("abcdef"));  // text is cut, as xBase does
    editor.post();
    EXPECT_EQ(table.readRecord(1).text("C"), "abc");
    EXPECT_EQ(table.readRecord(1).text("N"), "     ") << "refused values left the field blank";
}

}  // namespace
}  // namespace db::dbf
