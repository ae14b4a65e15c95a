// Tables written by Debian's python3-dbf are read by our engine, and ours are read by it.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "db/dbf/table.h"
#include "dbf_test_support.h"

namespace db::dbf {
namespace {

using test::TempFolder;

// Prints each record as one JSON line: [deleted, value, ...] (dates in ISO form). A second
// argument names the reader ('clp' is the one that knows character fields wider than 255).
constexpr const char* kReaderScript = R"(
import dbf, json, sys, datetime, decimal
table = dbf.Table(sys.argv[1], dbf_type=sys.argv[2]) if len(sys.argv) > 2 else dbf.Table(sys.argv[1])
table.open(mode=dbf.READ_ONLY)
print(str(table.codepage).split()[0])
def plain(value):
    if isinstance(value, (datetime.date, datetime.datetime)):
        return value.isoformat()
    if isinstance(value, decimal.Decimal):
        return str(value)
    return value
for record in table:
    print(json.dumps([dbf.is_deleted(record)] + [plain(v) for v in record], ensure_ascii=False))
table.close()
)";

constexpr const char* kWriterScript = R"(
import dbf, sys, datetime
path, kind, codepage = sys.argv[1:4]
specs = 'NOME C(30); VALOR N(12,2); DATA D; ATIVO L; OBS M'
row = ['Ação São João ÇÃÕ áéíóú', -1234.5, datetime.date(2024, 2, 29), True, 'memorando é longo\r\nlinha 2']
if kind != 'db3':
    specs += '; PESO F(10,3)'
    row.append(12.5)
if kind == 'vfp':
    specs += '; QTDE I; TAXA B; PRECO Y; MOMENTO T'
    row += [-7, 2.25, 1999.9999, datetime.datetime(2026, 12, 14, 9, 5, 7)]
table = dbf.Table(path, specs, dbf_type=kind, codepage=codepage)
table.open(mode=dbf.READ_WRITE)
table.append(tuple(row))
table.append(tuple(['apagado'] + [None] * (len(row) - 1)))
dbf.delete(table[1])
table.close()
)";

struct PythonCase {
    const char* name;
    const char* kind;
    const char* codePageName;
    platform::CodePage codePage;
};

class PythonWritesWeRead : public ::testing::TestWithParam<PythonCase> {};

TEST_P(PythonWritesWeRead, ValuesCodePageMemoAndDeletedFlag) {
    const PythonCase& param = GetParam();
    TempFolder folder;
    const auto path = folder / "fixture.dbf";
    const auto made =
        test::runPython(folder, kWriterScript, {path.string(), param.kind, param.codePageName});
    ASSERT_EQ(made.exitCode, 0) << made.output;

    Table table = Table::open(path, OpenMode::ReadOnly);
    EXPECT_EQ(table.codePage(), param.codePage);
    ASSERT_EQ(table.recordCount(), 2u);
    const Record first = table.readRecord(1);
    EXPECT_FALSE(first.deleted());
    EXPECT_EQ(first.text("NOME"), "Ação São João ÇÃÕ áéíóú       ");
    EXPECT_DOUBLE_EQ(first.real("VALOR"), -1234.5);
    EXPECT_EQ(first.date("DATA"), (db::Date{2024, 2, 29}));
    EXPECT_EQ(first.logical("ATIVO"), true);
    EXPECT_EQ(first.text("OBS"), "memorando é longo\r\nlinha 2");
    if (std::string(param.kind) != "db3") {
        EXPECT_DOUBLE_EQ(first.real("PESO"), 12.5);
    }
    if (std::string(param.kind) == "vfp") {
        EXPECT_EQ(first.integer("QTDE"), -7);
        EXPECT_DOUBLE_EQ(first.real("TAXA"), 2.25);
        EXPECT_DOUBLE_EQ(first.real("PRECO"), 1999.9999);
        EXPECT_EQ(first.value("MOMENTO"), db::Value(std::string("2026-12-14 09:05:07")));
    }
    const Record second = table.readRecord(2);
    EXPECT_TRUE(second.deleted());
    EXPECT_EQ(second.text("NOME").substr(0, 7), "apagado");
    EXPECT_EQ(second.text("OBS"), "");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PythonWritesWeRead,
    ::testing::Values(PythonCase{"dBaseIII_850", "db3", "cp850", platform::CodePage::Oem850},
                      PythonCase{"FoxPro_850", "fp", "cp850", platform::CodePage::Oem850},
                      PythonCase{"FoxPro_1252", "fp", "cp1252", platform::CodePage::Windows1252},
                      PythonCase{"VisualFoxPro_1252", "vfp", "cp1252",
                                 platform::CodePage::Windows1252}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

struct OurCase {
    const char* name;
    TableFormat format;
    platform::CodePage codePage;
    const char* codePageName;
};

class WeWritePythonReads : public ::testing::TestWithParam<OurCase> {};

TEST_P(WeWritePythonReads, ValuesCodePageMemoAndDeletedFlag) {
    const OurCase& param = GetParam();
    TempFolder folder;
    const auto path = folder / "ours.dbf";
    std::vector<FieldDescriptor> fields{{"NOME", FieldType::Character, 0, 30, 0, 0},
                                        {"VALOR", FieldType::Numeric, 0, 12, 2, 0},
                                        {"DATA", FieldType::Date, 0, 8, 0, 0},
                                        {"ATIVO", FieldType::Logical, 0, 1, 0, 0},
                                        {"OBS", FieldType::Memo, 0, 10, 0, 0}};
    if (param.format == TableFormat::VisualFoxPro) {
        fields.push_back({"QTDE", FieldType::Integer, 0, 4, 0, 0});
        fields.push_back({"TAXA", FieldType::Double, 0, 8, 2, 0});
        fields.push_back({"PRECO", FieldType::Currency, 0, 8, 0, 0});
        fields.push_back({"MOMENTO", FieldType::DateTime, 0, 8, 0, 0});
    }
    {
        Table table = Table::create(path, fields, param.format, param.codePage);
        RecordEditor editor = table.append();
        editor.setText("NOME", "Ação São João ÇÃÕ áéíóú");
        editor.setNumber("VALOR", -1234.5);
        editor.setDate("DATA", db::Date{2024, 2, 29});
        editor.setLogical("ATIVO", false);
        editor.setText("OBS", "memorando é longo\r\nlinha 2");
        if (param.format == TableFormat::VisualFoxPro) {
            editor.setInteger("QTDE", -7);
            editor.setNumber("TAXA", 2.25);
            editor.setNumber("PRECO", 1999.9999);
            editor.setDateTime("MOMENTO", platform::DateTimeParts{2026, 12, 14, 9, 5, 7, 0});
        }
        editor.post();
        RecordEditor second = table.append();
        second.setText("NOME", "apagado");
        second.post();
        table.deleteRecord(2);
    }
    const auto read = test::runPython(folder, kReaderScript, {path.string()});
    ASSERT_EQ(read.exitCode, 0) << read.output;
    std::string expected = std::string(param.codePageName) + "\n";
    if (param.format == TableFormat::VisualFoxPro) {
        expected +=
            R"([false, "Ação São João ÇÃÕ áéíóú       ", -1234.5, "2024-02-29", false, )"
            R"("memorando é longo\r\nlinha 2", -7, 2.25, "1999.9999", "2026-12-14T09:05:07"])"
            "\n"
            R"([true, "apagado                       ", null, null, null, "", 0, 0.0, "0.0000", null])"
            "\n";
    } else {
        expected += R"([false, "Ação São João ÇÃÕ áéíóú       ", -1234.5, "2024-02-29", false, )"
                    R"("memorando é longo\r\nlinha 2"])"
                    "\n"
                    R"([true, "apagado                       ", null, null, null, ""])"
                    "\n";
    }
    EXPECT_EQ(read.output, expected);
}

INSTANTIATE_TEST_SUITE_P(Formats, WeWritePythonReads,
                         ::testing::Values(OurCase{"dBaseIII_850", TableFormat::DBase3,
                                                   platform::CodePage::Oem850, "cp850"},
                                           OurCase{"FoxPro_1252", TableFormat::FoxPro2,
                                                   platform::CodePage::Windows1252, "cp1252"},
                                           OurCase{"FoxPro_850", TableFormat::FoxPro2,
                                                   platform::CodePage::Oem850, "cp850"},
                                           OurCase{"VisualFoxPro_1252", TableFormat::VisualFoxPro,
                                                   platform::CodePage::Windows1252, "cp1252"}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
}  // namespace db::dbf

namespace db::dbf {
namespace {

// pgdbf ignores the high byte of the width, so only python3-dbf's Clipper reader can check
// these: it writes the same descriptor bytes and reads ours.
TEST(WideCharacterFieldOracles, PythonDbfReadsOurSixHundredCharacters) {
    TempFolder folder;
    const auto path = folder / "cteenv.dbf";
    const std::string email = std::string(580, 'a') + "@transportes.com.br";  // 599 characters
    {
        Table table = Table::create(path,
                                    {{"CODIGO", FieldType::Numeric, 0, 9, 0, 0},
                                     {"EMAIL", FieldType::Character, 0, 600, 0, 0},
                                     {"STATUS", FieldType::Character, 0, 1, 0, 0}},
                                    TableFormat::FoxPro2, platform::CodePage::Windows1252);
        RecordEditor editor = table.append();
        editor.setInteger("CODIGO", 42);
        editor.setText("EMAIL", email);
        editor.setText("STATUS", "N");
        editor.post();
    }
    const auto python = test::runPython(folder, kReaderScript, {path.string(), "clp"});
    ASSERT_EQ(python.exitCode, 0) << python.output;
    EXPECT_EQ(python.output.substr(python.output.find('\n') + 1),
              "[false, 42, \"" + email + " \", \"N\"]\n");
}

TEST(WideCharacterFieldOracles, WeReadPythonDbfSixHundredCharacters) {
    TempFolder folder;
    const auto path = folder / "wide.dbf";
    const auto made = test::runPython(folder, R"(
import dbf, sys
table = dbf.Table(sys.argv[1], 'EMAIL C(600); STATUS C(1)', dbf_type='clp')
table.open(mode=dbf.READ_WRITE)
table.append(('x' * 598 + 'yz', 'N'))
table.close()
)",
                                      {path.string()});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    Table table = Table::open(path, OpenMode::ReadOnly);
    EXPECT_EQ(table.fields()[0].length, 600);
    EXPECT_EQ(table.readRecord(1).text("EMAIL"), std::string(598, 'x') + "yz");
    EXPECT_EQ(table.readRecord(1).text("STATUS"), "N");
}

}  // namespace
}  // namespace db::dbf

namespace db::dbf {
namespace {

// pgdbf is a second, independent reader: it dumps the live rows as PostgreSQL COPY lines.
TEST(PgdbfOracle, ReadsOurFoxProTableWithMemoAndAccents) {
    TempFolder folder;
    const auto path = folder / "SICTEREG.DBF";
    {
        Table table = Table::create(path,
                                    {{"CODIGO", FieldType::Character, 0, 9, 0, 0},
                                     {"VALOR", FieldType::Numeric, 0, 10, 2, 0},
                                     {"DATA", FieldType::Date, 0, 8, 0, 0},
                                     {"MENSAGEM", FieldType::Memo, 0, 10, 0, 0}},
                                    TableFormat::FoxPro2, platform::CodePage::Oem850);
        for (int i = 1; i <= 3; ++i) {
            RecordEditor editor = table.append();
            editor.setText("CODIGO", fmt::format("{:09}", i));
            editor.setNumber("VALOR", i * 10.25);
            editor.setDate("DATA", db::Date{2026, 12, i});
            editor.setText("MENSAGEM", fmt::format("Autorização nº {}", i));
            editor.post();
        }
        table.deleteRecord(2);
    }
    const auto dump = test::runProcess(
        {"/usr/bin/pgdbf", "-s", "cp850", "-m", (folder / "SICTEREG.FPT").string(), path.string()});
    ASSERT_EQ(dump.exitCode, 0) << dump.output;
    EXPECT_NE(dump.output.find("000000001\t10.25\t2026-12-01\tAutorização nº 1\n"
                               "000000003\t30.75\t2026-12-03\tAutorização nº 3\n"),
              std::string::npos)
        << dump.output;
    EXPECT_EQ(dump.output.find("000000002"), std::string::npos) << "deleted rows are not live";
}

}  // namespace
}  // namespace db::dbf
