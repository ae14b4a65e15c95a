// SQL over DBF tables through SQLite: column types, blanks, writes that keep the indexes.
#include <fmt/format.h>
#include <gtest/gtest.h>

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

class SqliteDbfModuleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::vector<FieldDescriptor> fields{
            textField("NOME", 10),
            numberField("QTDE", 5),
            numberField("VALOR", 8, 2),
            {"PESO", FieldType::Float, 0, 8, 3, 0},
            typedField("DATA", FieldType::Date),
            typedField("ATIVO", FieldType::Logical),
            typedField("OBS", FieldType::Memo),
            typedField("CONTA", FieldType::Integer),
            typedField("TAXA", FieldType::Double),
            typedField("PRECO", FieldType::Currency),
            typedField("MOMENTO", FieldType::DateTime),
        };
        makeTable(folder / "tipos.DBF", fields,
                  {
                      {"JOSÉ",
                       std::int64_t{12},
                       3.5,
                       1.25,
                       Date{2024, 2, 29},
                       std::int64_t{1},
                       "linha 1\r\nlinha 2",
                       std::int64_t{-7},
                       0.5,
                       12.34,
                       {}},
                      {},  // every field blank
                      {"APAGADO", std::int64_t{1}},
                  },
                  {tag("NOME", "NOME")}, TableFormat::VisualFoxPro);
        Table table = Table::open(folder / "tipos.DBF");
        table.deleteRecord(3);
    }

    std::unique_ptr<ResultSet> query(const std::string& sql,
                                     const std::vector<Value>& values = {}) {
        return backend.select(sql, values);
    }

    test::TempFolder folder;
    DbfBackend backend{DbfFolders{folder.path(), folder.path()}};
};

struct ColumnCase {
    const char* column;
    const char* filledType;
    const char* filledText;
    const char* blankType;
};

TEST_F(SqliteDbfModuleTest, ColumnsTakeTheirSqlTypeAndBlankValuesReadAsNull) {
    const ColumnCase cases[] = {
        {"NOME", "text", "JOSÉ      ", "text"},
        {"QTDE", "integer", "12", "null"},
        // Read as text the way the host shows them: ',' decimals, dd/mm/yyyy dates.
        {"VALOR", "real", "3,5", "null"},
        {"PESO", "real", "1,25", "null"},
        {"DATA", "text", "29/02/2024", "null"},
        {"ATIVO", "integer", "1", "null"},
        {"OBS", "text", "linha 1\r\nlinha 2", "text"},
        {"CONTA", "integer", "-7", "integer"},
        {"TAXA", "real", "0,5", "real"},
        {"PRECO", "real", "12,34", "real"},
        {"MOMENTO", "null", "", "null"},
    };
    for (const ColumnCase& c : cases) {
        SCOPED_TRACE(c.column);
        auto rows = query(std::string("SELECT typeof(") + c.column + ") t, " + c.column +
                          " v FROM TIPOS ORDER BY rowid");
        ASSERT_TRUE(rows->next());
        EXPECT_EQ(rows->text("t"), c.filledType);
        EXPECT_EQ(rows->text("v"), c.filledText);
        ASSERT_TRUE(rows->next());
        EXPECT_EQ(rows->text("t"), c.blankType);
        EXPECT_FALSE(rows->next()) << "the deleted row must stay hidden";
    }
}

TEST_F(SqliteDbfModuleTest, CharacterComparisonsIgnoreTrailingBlanks) {
    const struct {
        const char* where;
        Value parameter;
        std::int64_t expected;
    } cases[] = {
        {"NOME = ?", "JOSÉ", 1},
        {"NOME = ?", "JOSÉ   ", 1},
        {"NOME = ?", "JOSÉ               ", 1},  // longer than the field, blanks only
        {"NOME = ?", "JOSE", 0},
        {"NOME = ?", " JOSÉ", 0},
        {"NOME = ?", "JOSÉ DA SILVA", 0},
        {"NOME <> ?", "JOSÉ", 1},  // the blank row
        {"NOME = ?", "", 1},
        {"NOME = ?", Value{}, 0},
        {"TRIM(NOME) || '*' = ?", "JOSÉ*", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        auto rows =
            query(std::string("SELECT COUNT(*) n FROM TIPOS WHERE ") + c.where, {c.parameter});
        ASSERT_TRUE(rows->next());
        EXPECT_EQ(rows->integer("n"), c.expected);
    }
}

TEST_F(SqliteDbfModuleTest, ParametersAreStoredVerbatim) {
    const std::string tricky = "O'Brien\"; DROP TABLE TIPOS; --";
    EXPECT_EQ(backend.execute("INSERT INTO TIPOS (NOME, OBS) VALUES (?, ?)", {"x", tricky}), 1);
    EXPECT_EQ(backend.execute("UPDATE TIPOS SET OBS = ? WHERE NOME = ?", {tricky, "JOSÉ"}), 1);

    Table table = Table::open(folder / "tipos.DBF", OpenMode::ReadOnly);
    ASSERT_EQ(table.recordCount(), 4u);
    EXPECT_EQ(table.readRecord(4).text("OBS"), tricky);
    EXPECT_EQ(table.readRecord(1).text("OBS"), tricky);
    auto rows = query("SELECT COUNT(*) n FROM TIPOS");
    ASSERT_TRUE(rows->next());
    EXPECT_EQ(rows->integer("n"), 3);
}

TEST_F(SqliteDbfModuleTest, InsertWritesEveryTypeThroughTheTableEngine) {
    backend.execute(
        "INSERT INTO TIPOS (NOME, QTDE, VALOR, DATA, ATIVO, CONTA, MOMENTO) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)",
        {"NOVO", std::int64_t{42}, 9.99, Date{2025, 12, 31}, std::int64_t{0}, std::int64_t{5},
         "2025-12-31 23:59:58"});
    Table table = Table::open(folder / "tipos.DBF", OpenMode::ReadOnly);
    const Record record = table.readRecord(table.recordCount());
    EXPECT_EQ(record.text("NOME"), "NOVO      ");
    EXPECT_EQ(record.text("QTDE"), "   42");
    EXPECT_EQ(record.text("VALOR"), "    9.99");
    EXPECT_EQ(record.date("DATA"), (Date{2025, 12, 31}));
    EXPECT_EQ(record.logical("ATIVO"), false);
    EXPECT_EQ(record.integer("CONTA"), 5);
    const auto moment = record.dateTime("MOMENTO");
    ASSERT_TRUE(moment);
    EXPECT_EQ(moment->hour * 10000 + moment->minute * 100 + moment->second, 235958);
}

TEST_F(SqliteDbfModuleTest, UpdateTouchesOnlyTheChangedFieldsAndDeleteSetsTheFlag) {
    // QTDE stored with a leading zero reads as 12 like any other; an UPDATE that does not name
    // it must leave its bytes alone.
    {
        Table table = Table::open(folder / "tipos.DBF");
        RecordEditor editor = table.edit(1);
        editor.setText("NOME", "JOSÉ");
        editor.post();
    }
    const auto before = Table::open(folder / "tipos.DBF", OpenMode::ReadOnly).readRecord(1).bytes();
    EXPECT_EQ(backend.execute("UPDATE TIPOS SET VALOR = VALOR + 1 WHERE NOME = 'JOSÉ'"), 1);
    const auto after = Table::open(folder / "tipos.DBF", OpenMode::ReadOnly).readRecord(1).bytes();
    const FieldDescriptor valor = Table::open(folder / "tipos.DBF").fields()[2];
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (i < valor.offset || i >= valor.offset + valor.length) {
            ASSERT_EQ(before[i], after[i]) << "byte " << i;
        }
    }
    EXPECT_EQ(Table::open(folder / "tipos.DBF").readRecord(1).real("VALOR"), 4.5);

    EXPECT_EQ(backend.execute("DELETE FROM TIPOS WHERE NOME = ?", {"JOSÉ"}), 1);
    EXPECT_TRUE(Table::open(folder / "tipos.DBF").readRecord(1).deleted());
}

TEST_F(SqliteDbfModuleTest, WritesKeepTheIndexThatLaterSeeksUse) {
    backend.execute("UPDATE TIPOS SET NOME = ? WHERE NOME = ?", {"MARIA", "JOSÉ"});
    backend.execute("INSERT INTO TIPOS (NOME) VALUES (?)", {"ZECA"});

    const IndexedTable reopened = IndexedTable::open(folder / "tipos.DBF", OpenMode::ReadOnly);
    ASSERT_NE(reopened.index(), nullptr);
    EXPECT_TRUE(reopened.index()->verify().empty());
    const struct {
        std::string key;
        std::uint32_t record;  // 0: not in the index
    } cases[] = {{"MARIA     ", 1}, {"ZECA      ", 4}, {"JOSE      ", 0}};
    for (const auto& c : cases) {
        CdxCursor cursor = reopened.index()->cursor("NOME");
        const std::string key = platform::fromUtf8(c.key, platform::CodePage::Windows1252);
        EXPECT_EQ(cursor.seek(key), c.record != 0) << c.key;
        if (c.record != 0) {
            EXPECT_EQ(cursor.recordNumber(), c.record);
        }
    }
}

TEST_F(SqliteDbfModuleTest, AFailedWriteNamesTheProblemAndChangesNothing) {
    const auto before = test::readFile(folder / "tipos.DBF");
    try {
        backend.execute("UPDATE TIPOS SET QTDE = ? WHERE NOME = 'JOSÉ'", {"muitos"});
        FAIL() << "a text that is no number went into a numeric field";
    } catch (const Error& error) {
        EXPECT_NE(std::string(error.what()).find("QTDE"), std::string::npos) << error.what();
    }
    EXPECT_EQ(test::readFile(folder / "tipos.DBF"), before);
}

// Statements whose own writes move rows along the index they are read through.
TEST(SqliteDbfWrites, RowsWrittenByAStatementAreNotReadAgainByIt) {
    test::TempFolder folder;
    std::vector<std::vector<Value>> rows;
    for (int i = 1; i <= 30; ++i) {
        rows.push_back({fmt::format("{:06}", i), std::int64_t{i}});
    }
    makeTable(folder / "ITENS.DBF", {textField("CODIGO", 6), numberField("QTDE", 6)}, rows,
              {tag("CODIGO", "CODIGO"), tag("QTDE", "QTDE")});
    DbfBackend backend{DbfFolders{folder.path(), folder.path()}};
    const auto count = [&](const char* where) {
        auto result = backend.select(std::string("SELECT COUNT(*) n FROM ITENS WHERE ") + where);
        result->next();
        return result->integer("n");
    };
    EXPECT_EQ(backend.execute("UPDATE ITENS SET QTDE = QTDE + 100 WHERE QTDE > 10"), 20);
    EXPECT_EQ(count("QTDE > 200"), 0);
    EXPECT_EQ(count("QTDE BETWEEN 111 AND 130"), 20);
    EXPECT_EQ(backend.execute("UPDATE ITENS SET CODIGO = '9' || CODIGO WHERE CODIGO >= '000025'"),
              6);
    EXPECT_EQ(count("CODIGO LIKE '99%'"), 0);
    EXPECT_EQ(backend.execute("INSERT INTO ITENS SELECT * FROM ITENS WHERE CODIGO < '000004'"), 3);
    EXPECT_EQ(count("CODIGO < '000004'"), 6);
    const IndexedTable table = IndexedTable::open(folder / "ITENS.DBF", OpenMode::ReadOnly);
    EXPECT_TRUE(table.index()->verify().empty());
}

// What SQL wrote, read by another program's DBF reader (python3-dbf).
TEST(SqliteDbfWrites, AnotherReaderSeesWhatSqlWrote) {
    test::TempFolder folder;
    makeTable(folder / "CLIENTES.DBF",
              {textField("CODIGO", 6), textField("NOME", 20), numberField("VALOR", 9, 2),
               typedField("DATA", FieldType::Date), typedField("ATIVO", FieldType::Logical)},
              {{"000001", "ANTIGO", 1.5, Date{2020, 1, 2}, std::int64_t{1}}},
              {tag("CODIGO", "CODIGO")}, TableFormat::FoxPro2, platform::CodePage::Oem850);
    DbfBackend backend{DbfFolders{folder.path(), folder.path()}};
    backend.execute(
        "INSERT INTO CLIENTES (CODIGO, NOME, VALOR, DATA, ATIVO) VALUES (?, ?, ?, ?, ?)",
        {"000002", "CONCEIÇÃO 'Çá'", -12.25, Date{2024, 12, 31}, std::int64_t{0}});
    backend.execute("UPDATE CLIENTES SET NOME = ?, VALOR = NULL WHERE CODIGO = ?",
                    {"JOÃO", "000001"});
    const char* script = R"(import sys, dbf
table = dbf.Table(sys.argv[1])
table.open(dbf.READ_ONLY)
for record in table:
    print('|'.join(str(value).strip() for value in record))
)";
    const test::ProcessResult result =
        test::runPython(folder, script, {(folder / "CLIENTES.DBF").string()});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(result.output,
              "000001|JOÃO|None|2020-01-02|True\n"
              "000002|CONCEIÇÃO 'Çá'|-12.25|2024-12-31|False\n");
}

}  // namespace
}  // namespace db::dbf
