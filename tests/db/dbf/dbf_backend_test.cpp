// The DBF back-end: table folders, engine errors, cursors that locate, edit and append.
#include "db/dbf/dbf_backend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/dbf/dbf_test_support.h"
#include "db/dbf/sqlite_fixture_tables.h"

namespace db::dbf {
namespace {

using test::makeTable;
using test::numberField;
using test::tag;
using test::textField;
using test::typedField;

std::string firstValue(Backend& backend, const std::string& sql) {
    auto rows = backend.select(sql);
    return rows->next() ? rows->text("V") : "<nenhum>";
}

TEST(DbfTableFolders, EachTableIsFoundInItsOwnFolderWhateverTheCase) {
    test::TempFolder root;
    const auto company = root / "FIRMA01";
    std::filesystem::create_directories(company / "cte");
    const std::vector<FieldDescriptor> fields{textField("V", 10)};
    makeTable(root / "sicep.dbf", fields, {{"RAIZ"}});
    makeTable(root / "IMPCP.DBF", fields, {{"RAIZ"}});
    makeTable(company / "SICEP.DBF", fields, {{"EMPRESA"}});
    makeTable(company / "sicrtc.DBF", fields, {{"EMPRESA"}});
    makeTable(company / "cte" / "cteenv.DBF", fields, {{"CTE"}});
    makeTable(company / "CTEENV.DBF", fields, {{"ERRADO"}});

    DbfBackend backend{DbfFolders{company, root.path()}};
    const struct {
        const char* table;
        const char* expected;
    } cases[] = {{"SICEP", "RAIZ      "},
                 {"impcp", "RAIZ      "},
                 {"SICRTC", "EMPRESA   "},
                 {"Sicrtc", "EMPRESA   "},
                 {"CTEENV", "CTE       "}};
    for (const auto& c : cases) {
        EXPECT_EQ(firstValue(backend, std::string("SELECT V FROM ") + c.table), c.expected)
            << c.table;
    }
}

TEST(DbfTableFolders, OnlyPlainNamesReachTheFileSystem) {
    test::TempFolder root;
    const DbfFolders folders{root / "FIRMA01", root.path()};
    std::filesystem::create_directories(folders.company);
    makeTable(root / "SEGREDO.DBF", {textField("V", 3)}, {{"x"}});
    for (const char* name :
         {"../SEGREDO", "/etc/passwd", "A B", "", "SEGREDO.DBF", "..", "FIRMA01/../SEGREDO"}) {
        EXPECT_THROW(dbfTablePath(folders, name), Error) << name;
    }
    try {
        dbfTablePath(folders, "SEGREDO");
        FAIL() << "a root table other than SICEP and IMPCP was taken";
    } catch (const Error& error) {
        EXPECT_NE(std::string(error.what()).find("FIRMA01"), std::string::npos) << error.what();
    }
}

TEST(DbfBackendStatements, FailuresAreErrorsWithTheEngineText) {
    test::TempFolder folder;
    makeTable(folder / "SICRTC.DBF", {textField("CODIGO_CRT", 6)}, {{"000001"}});
    DbfBackend backend{DbfFolders{folder.path(), folder.path()}};
    const struct {
        const char* sql;
        std::vector<Value> values;
        const char* fragment;
    } cases[] = {
        {"SELECT * FROM NADA", {}, "NADA"},
        {"SELECT * FROM NADA", {}, "NADA"},  // the second try says the same
        {"SELECT CODIGO FROM SICRTC", {}, "CODIGO"},
        {"SELECT * FROM SICRTC WHERE CODIGO_CRT = ?", {}, "1 parâmetros e recebeu 0"},
        {"SELECT * FROM SICRTC; DELETE FROM SICRTC", {}, "única instrução"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            backend.execute(c.sql, c.values);
            FAIL();
        } catch (const Error& error) {
            EXPECT_NE(std::string(error.what()).find(c.fragment), std::string::npos)
                << error.what();
        }
    }
    EXPECT_EQ(firstValue(backend, "SELECT CODIGO_CRT V FROM SICRTC"), "000001");
}

TEST(DbfBackendStatements, ADamagedOrMissingIndexIsNamedInsteadOfIgnored) {
    test::TempFolder folder;
    makeTable(folder / "SICRTC.DBF", {textField("CODIGO_CRT", 6)}, {{"000001"}},
              {tag("SICODCRT", "CODIGO_CRT")});
    const std::vector<std::uint8_t> damaged(700, 0xFF);
    const struct {
        const char* name;
        bool keepFile;
    } cases[] = {{"damaged", true}, {"missing", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::writeFile(folder / "SICRTC.CDX", damaged);
        if (!c.keepFile) {
            std::filesystem::remove(folder / "SICRTC.CDX");
        }
        DbfBackend backend{DbfFolders{folder.path(), folder.path()}};
        for (const char* sql : {"SELECT * FROM SICRTC", "UPDATE SICRTC SET CODIGO_CRT = '1'"}) {
            try {
                backend.execute(sql);
                FAIL() << sql;
            } catch (const Error& error) {
                EXPECT_NE(std::string(error.what()).find("SICRTC.CDX"), std::string::npos)
                    << error.what();
            }
        }
    }
    EXPECT_EQ(Table::open(folder / "SICRTC.DBF").readRecord(1).text("CODIGO_CRT"), "000001");
}

// SICTEREG with its index and a copy without: locate must behave the same on both.
class DbfTableCursorTest : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        makeTable(folder / "SICTEREG.DBF",
                  {numberField("NO_REG", 6), textField("CODIGO_CTE", 9), textField("SERIE_CTE", 3),
                   textField("MENSAGEM", 30), typedField("DATA_AUTO", FieldType::Date)},
                  {
                      {std::int64_t{1}, "000000001", "001", "PRIMEIRO"},
                      {std::int64_t{2}, "000000002", "001", "APAGADO"},
                      {std::int64_t{3}, "000000002", "001", "SEGUNDO"},
                      {std::int64_t{4}, "000000002", "002", "OUTRA SÉRIE"},
                  },
                  GetParam()
                      ? std::vector{tag("SIREGCTE", "CODIGO_CTE+SERIE_CTE"), tag("NOREG", "NO_REG")}
                      : std::vector<CdxTagDefinition>{},
                  TableFormat::FoxPro2, platform::CodePage::Oem850);
        Table::open(folder / "SICTEREG.DBF").deleteRecord(2);
    }

    test::TempFolder folder;
    DbfBackend backend{DbfFolders{folder.path(), folder.path()}};
};

TEST_P(DbfTableCursorTest, LocateFindsTheFirstLiveRowWithTheKey) {
    auto cursor = backend.openTable("sictereg");
    const struct {
        std::vector<Value> key;
        const char* message;  // nullptr: not found
    } cases[] = {
        {{"000000002", "001"}, "SEGUNDO"},  {{"000000002", "002"}, "OUTRA SÉRIE"},
        {{"000000001", "001"}, "PRIMEIRO"}, {{"000000001", "001  "}, "PRIMEIRO"},
        {{"000000003", "001"}, nullptr},    {{"2", "001"}, nullptr},
        {{"000000001", "0011"}, nullptr},
    };
    for (const auto& c : cases) {
        const bool found = cursor->locate({"codigo_cte", "serie_cte"}, c.key);
        EXPECT_EQ(found, c.message != nullptr) << std::get<std::string>(c.key[0]);
        if (found) {
            EXPECT_EQ(cursor->text("MENSAGEM").substr(0, std::string(c.message).size()), c.message);
        }
    }
    const struct {
        Value number;
        const char* message;
    } byNumber[] = {{std::int64_t{4}, "OUTRA SÉRIE"}, {"3", "SEGUNDO"}, {1.0, "PRIMEIRO"},
                    {std::int64_t{2}, nullptr},  // deleted
                    {std::int64_t{99}, nullptr},      {"dois", nullptr}};
    for (const auto& c : byNumber) {
        const bool found = cursor->locate({"NO_REG"}, {c.number});
        EXPECT_EQ(found, c.message != nullptr) << (c.message ? c.message : "-");
        if (found) {
            EXPECT_EQ(cursor->text("MENSAGEM").substr(0, std::string(c.message).size()), c.message);
        }
    }
}

TEST_P(DbfTableCursorTest, EditPostAndAppendAreSeenBySqlAndByTheIndex) {
    auto cursor = backend.openTable("SICTEREG");
    ASSERT_TRUE(cursor->locate({"CODIGO_CTE", "SERIE_CTE"}, {"000000002", "001"}));
    cursor->edit();
    cursor->setField("MENSAGEM", "AUTORIZADO AÇÃO");
    cursor->setField("DATA_AUTO", Date{2024, 5, 6});
    cursor->post();

    cursor->append();
    cursor->setField("NO_REG", std::int64_t{5});
    cursor->setField("CODIGO_CTE", "000000007");
    cursor->setField("SERIE_CTE", "001");
    cursor->post();
    EXPECT_EQ(cursor->text("NO_REG"), "     5");

    const Table table = Table::open(folder / "SICTEREG.DBF", OpenMode::ReadOnly);
    const Record edited = table.readRecord(3);
    const std::string raw(edited.bytes().begin() + 1 + 6 + 9 + 3,
                          edited.bytes().begin() + 1 + 6 + 9 + 3 + 15);
    EXPECT_EQ(raw, platform::fromUtf8("AUTORIZADO AÇÃO", platform::CodePage::Oem850));
    EXPECT_EQ(std::string(edited.bytes().end() - 8, edited.bytes().end()), "20240506");

    auto rows = backend.select(
        "SELECT NO_REG, DATA_AUTO FROM SICTEREG WHERE CODIGO_CTE = ? AND SERIE_CTE = ?",
        {"000000007", "001"});
    ASSERT_TRUE(rows->next());
    EXPECT_EQ(rows->integer("NO_REG"), 5);
    EXPECT_EQ(rows->date("DATA_AUTO"), std::nullopt);

    auto again = backend.openTable("SICTEREG");
    EXPECT_TRUE(again->locate({"CODIGO_CTE", "SERIE_CTE"}, {"000000007", "001"}));
    EXPECT_TRUE(again->locate({"CODIGO_CTE", "SERIE_CTE"}, {"000000002", "001"}));
    EXPECT_EQ(again->text("MENSAGEM").substr(0, 17), "AUTORIZADO AÇÃO");
    if (GetParam()) {
        const IndexedTable indexed = IndexedTable::open(folder / "SICTEREG.DBF");
        EXPECT_TRUE(indexed.index()->verify().empty());
        CdxCursor seek = indexed.index()->cursor("SIREGCTE");
        ASSERT_TRUE(seek.seek("000000007001"));
        EXPECT_EQ(seek.recordNumber(), 5u);
    }
}

TEST_P(DbfTableCursorTest, ChangesOutsideAnEditAreRefused) {
    auto cursor = backend.openTable("SICTEREG");
    EXPECT_THROW(cursor->setField("MENSAGEM", "X"), Error);
    EXPECT_THROW(cursor->post(), Error);
    EXPECT_THROW(cursor->edit(), Error);  // nothing located yet
    EXPECT_THROW(cursor->text("MENSAGEM"), Error);
    EXPECT_THROW(cursor->locate({"NADA"}, {"1"}), Error);
}

INSTANTIATE_TEST_SUITE_P(ComESemIndice, DbfTableCursorTest, ::testing::Bool());

}  // namespace
}  // namespace db::dbf
