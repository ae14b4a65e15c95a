// SQLite lookups and joins on DBF tables go through index tags, with full-scan results.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "db/dbf/dbf_backend.h"
#include "db/dbf/dbf_test_support.h"
#include "db/dbf/sqlite_fixture_tables.h"
#include "db/dbf/sqlite_key_plan.h"

namespace db::dbf {
namespace {

using test::makeTable;
using test::numberField;
using test::tag;
using test::textField;
using test::typedField;

CdxTag cdxTag(const char* name, const char* key, const char* forClause = "", bool unique = false) {
    CdxTag tag;
    tag.name = name;
    tag.keyExpression = key;
    tag.forExpression = forClause;
    tag.unique = unique;
    return tag;
}

TEST(SqliteKeyedTags, OnlyTagsWhoseKeysComeStraightFromColumnsAreUsed) {
    const std::vector<FieldDescriptor> fields{
        textField("CODIGO", 6), textField("SERIE", 3), numberField("VALOR", 8, 2),
        typedField("DATA", FieldType::Date), typedField("ATIVO", FieldType::Logical)};
    const std::vector<int> columns{0, 1, 2, 3, 4};
    const struct {
        CdxTag tag;
        std::vector<int> expected;  // empty: not used
    } cases[] = {
        {cdxTag("A", "CODIGO+SERIE"), {0, 1}},
        {cdxTag("B", "codigo + serie"), {0, 1}},
        {cdxTag("C", "SERIE"), {1}},
        {cdxTag("D", "VALOR"), {2}},
        {cdxTag("E", "DATA"), {3}},
        {cdxTag("F", "CODIGO+VALOR"), {}},  // numbers do not concatenate as text
        {cdxTag("G", "UPPER(CODIGO)"), {}},
        {cdxTag("H", "DTOS(DATA)+CODIGO"), {}},
        {cdxTag("I", "ATIVO"), {}},
        {cdxTag("J", "CODIGO", "SERIE = '1'"), {}},  // FOR clause: only some records
        {cdxTag("K", "CODIGO", "", true), {}},       // UNIQUE: only the first of a key
        {cdxTag("L", "CODIGO+NADA"), {}},
        {cdxTag("M", "CODIGO+"), {}},
    };
    for (const auto& c : cases) {
        const auto keyed = keyedTags({c.tag}, fields, columns);
        SCOPED_TRACE(c.tag.keyExpression);
        if (c.expected.empty()) {
            EXPECT_TRUE(keyed.empty());
        } else {
            ASSERT_EQ(keyed.size(), 1u);
            EXPECT_EQ(keyed[0].columns, c.expected);
        }
    }
}

TEST(SqliteKeyPlan, PicksTheTagThatCoversTheLongestEqualityPrefix) {
    const std::vector<KeyedTag> tags{
        {"SERIE", {1}, false}, {"CHAVE", {0, 1}, false}, {"DESC", {2}, true}};
    using K = ConstraintKind;
    const struct {
        const char* name;
        std::vector<ColumnConstraint> constraints;
        std::optional<std::size_t> tag;
        std::size_t equalColumns;
        bool lower, upper;
    } cases[] = {
        {"both key columns", {{1, K::Equal, true}, {0, K::Equal, true}}, 1, 2, false, false},
        {"leading column", {{0, K::Equal, true}}, 1, 1, false, false},
        {"second column alone", {{1, K::Equal, true}}, 0, 1, false, false},
        {"unusable", {{0, K::Equal, false}}, std::nullopt, 0, false, false},
        {"range on the first", {{0, K::Lower, true}, {0, K::Upper, true}}, 1, 0, true, true},
        {"range on a descending tag", {{2, K::Lower, true}}, std::nullopt, 0, false, false},
        {"equality on a descending tag", {{2, K::Equal, true}}, 2, 1, false, false},
        {"nothing", {}, std::nullopt, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const KeyPlan plan = chooseKeyPlan(tags, c.constraints, 100000);
        EXPECT_EQ(plan.tag, c.tag);
        EXPECT_EQ(plan.equalColumns, c.equalColumns);
        EXPECT_EQ(plan.lower, c.lower);
        EXPECT_EQ(plan.upper, c.upper);
        EXPECT_EQ(plan.arguments.size(), c.equalColumns + c.lower + c.upper);
        if (plan.tag) {
            EXPECT_LT(plan.cost, c.lower ? 50000.0 : 100.0);
        }
    }
}

// The same rows twice: ITENS with index tags, LIVRE without. Every query must return the same
// rows from both, whatever path the planner takes.
class SqliteIndexedQueryTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        folder = new test::TempFolder();
        const std::vector<FieldDescriptor> fields{
            textField("CODIGO", 6), textField("SERIE", 3),
            textField("NOME", 12),  numberField("VALOR", 8, 2),
            numberField("QTDE", 5), typedField("DATA", FieldType::Date)};
        const char* names[] = {"JOSÉ", "JOSE", "ÁGUA", "ZÉ", "", "MARIA", "M", "N O", "ana"};
        std::vector<std::vector<Value>> rows;
        for (int i = 1; i <= 200; ++i) {
            rows.push_back({
                fmt::format("{:06}", i % 50),
                i % 3 == 0 ? "1" : (i % 3 == 1 ? " 1" : "2"),
                names[i % 9],
                i % 11 == 0 ? Value{} : Value{(i % 17) * 1.5},
                i % 13 == 0 ? Value{} : Value{std::int64_t{i % 7}},
                i % 9 == 0 ? Value{} : Value{Date{2024, 1 + i % 2, 1 + i % 28}},
            });
        }
        makeTable(*folder / "LIVRE.DBF", fields, rows);
        {
            Table opened = Table::open(*folder / "LIVRE.DBF");
            for (std::uint32_t i = 19; i <= 200; i += 19) {
                opened.deleteRecord(i);
            }
        }
        std::filesystem::copy_file(*folder / "LIVRE.DBF", *folder / "ITENS.DBF");
        createStructuralIndex(
            *folder / "ITENS.DBF",
            {tag("CHAVE", "CODIGO+SERIE"), tag("NOME", "NOME", "", true), tag("VALOR", "VALOR"),
             tag("QTDE", "QTDE"), tag("DATA", "DATA"), tag("SERIE1", "CODIGO", "SERIE = '1'"),
             tag("UNICO", "SERIE", "", false, true)});
    }
    static void TearDownTestSuite() { delete folder; }

    std::vector<std::string> rowsOf(const std::string& sql, const std::vector<Value>& values) {
        std::vector<std::string> found;
        auto rows = backend.select(sql, values);
        while (rows->next()) {
            std::string row;
            for (const std::string& column : rows->columns()) {
                row += rows->text(column) + "|";
            }
            found.push_back(row);
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    std::string plan(const std::string& sql, const std::vector<Value>& values) {
        std::string details;
        auto rows = backend.select("EXPLAIN QUERY PLAN " + sql, values);
        while (rows->next()) {
            details += rows->text("detail") + "\n";
        }
        return details;
    }

    static test::TempFolder* folder;
    DbfBackend backend{DbfFolders{folder->path(), folder->path()}};
};

test::TempFolder* SqliteIndexedQueryTest::folder = nullptr;

TEST_F(SqliteIndexedQueryTest, IndexedLookupsReturnExactlyTheRowsOfAFullScan) {
    const struct {
        const char* where;
        std::vector<Value> values;
        const char* tagUsed;  // nullptr: the planner must not use one
    } cases[] = {
        {"CODIGO = ?", {"000005"}, "CHAVE"},
        {"CODIGO = ? AND SERIE = ?", {"000005", "1"}, "CHAVE"},
        {"CODIGO = ? AND SERIE = ?", {"000005", " 1"}, "CHAVE"},
        {"CODIGO = ? AND SERIE = ?", {"000007", "1   "}, "CHAVE"},
        {"CODIGO = ?", {"5"}, "CHAVE"},
        {"CODIGO = ?", {"0000050"}, "CHAVE"},
        {"CODIGO = ?", {Value{}}, "CHAVE"},
        {"CODIGO = 5", {}, "CHAVE"},
        {"CODIGO > ? AND CODIGO <= ?", {"000040", "000045"}, "CHAVE"},
        {"CODIGO >= ?", {"00004"}, "CHAVE"},
        {"CODIGO < ?", {"00000É"}, "CHAVE"},
        {"CODIGO IN ('000001', '000002', 'x')", {}, "CHAVE"},
        {"SERIE = ?", {"1"}, nullptr},
        {"NOME = ?", {"JOSÉ"}, "NOME"},
        {"NOME = ?", {"ÁGUA  "}, "NOME"},
        {"NOME = ?", {""}, "NOME"},
        {"NOME = ? COLLATE NOCASE", {"ANA"}, nullptr},
        {"NOME >= ? AND NOME < ?", {"M", "P"}, nullptr},
        {"VALOR = ?", {10.5}, "VALOR"},
        {"VALOR = ?", {"10.50"}, "VALOR"},
        {"VALOR = ?", {"dez"}, "VALOR"},
        {"VALOR BETWEEN ? AND ?", {std::int64_t{5}, 20.0}, "VALOR"},
        {"VALOR > ?", {"abc"}, "VALOR"},
        {"VALOR < ?", {std::int64_t{3}}, "VALOR"},
        {"QTDE = ?", {std::int64_t{3}}, "QTDE"},
        {"QTDE IN (0, 1, 2)", {}, "QTDE"},
        {"QTDE = ?", {Value{}}, "QTDE"},
        {"DATA = ?", {Date{2024, 2, 5}}, "DATA"},
        {"DATA = ?", {"2024-2-5"}, "DATA"},
        {"DATA = ?", {std::int64_t{20240205}}, "DATA"},
        {"DATA >= ? AND DATA < ?", {"2024-01-10", "2024-02-03"}, "DATA"},
        {"DATA > ?", {"2024-01"}, "DATA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        const std::string indexed = std::string("SELECT rowid, * FROM ITENS WHERE ") + c.where;
        const std::string scanned = std::string("SELECT rowid, * FROM LIVRE WHERE ") + c.where;
        EXPECT_EQ(rowsOf(indexed, c.values), rowsOf(scanned, c.values));
        const std::string details = plan(indexed, c.values);
        if (c.tagUsed != nullptr) {
            EXPECT_NE(details.find(std::string(":") + c.tagUsed), std::string::npos) << details;
        } else {
            EXPECT_NE(details.find("INDEX 0:\n"), std::string::npos) << details;
        }
    }
}

TEST_F(SqliteIndexedQueryTest, JoinsCompareAcrossColumnTypesLikeSqlite) {
    // A numeric column on the other side turns "000003" into 3, which no text key can seek.
    const char* query =
        "SELECT L.rowid, I.rowid FROM LIVRE L JOIN {} I ON I.CODIGO = L.QTDE WHERE L.rowid < 40";
    EXPECT_EQ(rowsOf(fmt::format(fmt::runtime(query), "ITENS"), {}),
              rowsOf(fmt::format(fmt::runtime(query), "LIVRE"), {}));
    EXPECT_FALSE(rowsOf(fmt::format(fmt::runtime(query), "ITENS"), {}).empty());
}

TEST(SqliteIndexedJoin, ThreeTablesJoinedThroughTheirTagsReadAFewRows) {
    test::TempFolder folder;
    std::vector<std::vector<Value>> bills, clients, notes;
    for (int i = 1; i <= 150; ++i) {
        bills.push_back({fmt::format("{:06}", i), "1", fmt::format("{:06}", 150 - i + 1),
                         fmt::format("{:03}", i % 20)});
        clients.push_back({fmt::format("{:06}", i), fmt::format("CLIENTE {}", i)});
    }
    for (int i = 0; i < 20; ++i) {
        notes.push_back({fmt::format("{:03}", i), fmt::format("OBSERVAÇÃO {}", i)});
    }
    const struct {
        const char* table;
        std::vector<FieldDescriptor> fields;
        const std::vector<std::vector<Value>>& rows;
        CdxTagDefinition tag;
    } tables[] = {
        {"SICRTC",
         {textField("CODIGO_CRT", 6), textField("SERIE_CRT", 3), textField("REMETENTE", 6),
          textField("COD_OBS1", 3)},
         bills,
         tag("SICODCRT", "CODIGO_CRT+SERIE_CRT")},
        {"CLIENTES",
         {textField("CODIGO_CLI", 6), textField("NOME_CLI", 40)},
         clients,
         tag("CODCLI", "CODIGO_CLI")},
        {"SIESTOBS",
         {textField("CODIGO_OBS", 3), textField("DESC_OBS", 60)},
         notes,
         tag("CODOBS", "CODIGO_OBS")},
    };
    for (const auto& t : tables) {
        const std::string name = t.table;
        makeTable(folder / (name + "X.DBF"), t.fields, t.rows);
        std::filesystem::copy_file(folder / (name + "X.DBF"), folder / (name + ".DBF"));
        createStructuralIndex(folder / (name + ".DBF"), {t.tag});
    }
    DbfBackend backend{DbfFolders{folder.path(), folder.path()}};
    const char* query =
        "SELECT CT.CODIGO_CRT, RC.NOME_CLI, O1.DESC_OBS FROM SICRTC{0} CT "
        "LEFT JOIN CLIENTES{0} RC ON RC.CODIGO_CLI = CT.REMETENTE "
        "LEFT JOIN SIESTOBS{0} O1 ON CT.COD_OBS1 = O1.CODIGO_OBS "
        "WHERE CT.CODIGO_CRT = ? AND TRIM(CT.SERIE_CRT) = ?";
    for (const char* suffix : {"", "X"}) {
        SCOPED_TRACE(suffix);
        const std::uint64_t before = backend.connection().rowsRead();
        auto rows = backend.select(fmt::format(fmt::runtime(query), suffix), {"000123", "1"});
        ASSERT_TRUE(rows->next());
        EXPECT_EQ(rows->text("NOME_CLI"), "CLIENTE 28" + std::string(30, ' '));
        EXPECT_EQ(rows->text("DESC_OBS").substr(0, 14), "OBSERVAÇÃO 3");
        EXPECT_FALSE(rows->next());
        const std::uint64_t read = backend.connection().rowsRead() - before;
        if (*suffix == '\0') {
            EXPECT_LE(read, 5u);
        } else {
            EXPECT_GE(read, 150u);
        }
    }
}

}  // namespace
}  // namespace db::dbf
