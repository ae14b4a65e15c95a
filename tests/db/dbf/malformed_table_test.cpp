// Damaged files give a clear error naming the file: never a crash, a hang or a write.
#include <gtest/gtest.h>

#include <functional>

#include "db/dbf/table.h"
#include "dbf_test_support.h"

namespace db::dbf {
namespace {

using test::TempFolder;
using Bytes = std::vector<std::uint8_t>;

// Layout of the fixture: CODIGO N(9), NOME C(10), DATA D, OBS M; two records with memos.
constexpr std::size_t kDescriptor = 32;
constexpr std::size_t kHeaderLength = 32 + 4 * kDescriptor + 1;
constexpr std::size_t kRecordLength = 1 + 9 + 10 + 8 + 10;
constexpr std::size_t kObsOffset = 1 + 9 + 10 + 8;

enum class FailsAt { Open, ReadingMemo, Writing };

struct MalformedCase {
    const char* name;
    TableFormat format;
    std::function<void(Bytes& table, Bytes& memo)> damage;
    FailsAt failsAt;
    const char* damagedFile;  // "table" or "memo"
};

void setMemoPointer(Bytes& table, std::string_view pointer) {
    std::copy(pointer.begin(), pointer.end(), table.begin() + kHeaderLength + kObsOffset);
}

class MalformedTable : public ::testing::TestWithParam<MalformedCase> {
  protected:
    void SetUp() override {
        const bool dbase = GetParam().format == TableFormat::DBase3;
        memoPath = folder / (dbase ? "T.DBT" : "T.FPT");
        Table table = Table::create(path,
                                    {{"CODIGO", FieldType::Numeric, 0, 9, 0, 0},
                                     {"NOME", FieldType::Character, 0, 10, 0, 0},
                                     {"DATA", FieldType::Date, 0, 8, 0, 0},
                                     {"OBS", FieldType::Memo, 0, 10, 0, 0}},
                                    GetParam().format, platform::CodePage::Windows1252);
        for (const char* memo : {"primeiro memorando", "segundo"}) {
            RecordEditor editor = table.append();
            editor.setInteger("CODIGO", 1);
            editor.setText("NOME", "nome");
            editor.setDate("DATA", db::Date{2026, 1, 2});
            editor.setText("OBS", memo);
            editor.post();
        }
    }

    TempFolder folder;
    std::filesystem::path path = folder / "T.DBF";
    std::filesystem::path memoPath;
};

TEST_P(MalformedTable, GivesAClearErrorAndWritesNothing) {
    const MalformedCase& param = GetParam();
    Bytes table = test::readFile(path);
    Bytes memo = test::readFile(memoPath);
    param.damage(table, memo);
    test::writeFile(path, table);
    if (memo.empty()) {
        std::filesystem::remove(memoPath);
    } else {
        test::writeFile(memoPath, memo);
    }
    const std::string named =
        std::string(param.damagedFile) == "memo" ? memoPath.string() : path.string();
    auto expectNamed = [&](const std::function<void()>& action) {
        try {
            action();
            ADD_FAILURE() << "no error";
        } catch (const db::Error& error) {
            EXPECT_NE(std::string(error.what()).find(named), std::string::npos) << error.what();
        }
    };

    if (param.failsAt == FailsAt::Open) {
        expectNamed([&] { Table::open(path); });
    } else {
        Table opened = Table::open(path);
        ASSERT_EQ(opened.recordCount(), 2u) << "reads are clamped to what the file holds";
        EXPECT_EQ(opened.readRecord(2).text("NOME"), "nome      ");
        if (param.failsAt == FailsAt::ReadingMemo) {
            expectNamed([&] { opened.readRecord(1).text("OBS"); });
        } else {
            expectNamed([&] { opened.append().post(); });
            expectNamed([&] {
                RecordEditor editor = opened.edit(1);
                editor.setText("NOME", "outro");
                editor.post();
            });
            expectNamed([&] { opened.deleteRecord(2); });
        }
    }
    EXPECT_EQ(test::readFile(path), table) << "the table was written";
    if (!memo.empty()) {
        EXPECT_EQ(test::readFile(memoPath), memo) << "the memo file was written";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Damage, MalformedTable,
    ::testing::Values(MalformedCase{"TruncatedHeader", TableFormat::FoxPro2,
                                    [](Bytes& dbf, Bytes&) { dbf.resize(20); }, FailsAt::Open,
                                    "table"},
                      MalformedCase{"HeaderLongerThanFile", TableFormat::FoxPro2,
                                    [](Bytes& dbf, Bytes&) { dbf[8] = dbf[9] = 0xFF; },
                                    FailsAt::Open, "table"},
                      MalformedCase{"NoFields", TableFormat::FoxPro2,
                                    [](Bytes& dbf, Bytes&) { dbf[32] = 0x0D; }, FailsAt::Open,
                                    "table"},
                      MalformedCase{"NoTerminator", TableFormat::FoxPro2,
                                    [](Bytes& dbf, Bytes&) { dbf[kHeaderLength - 1] = 'X'; },
                                    FailsAt::Open, "table"},
                      MalformedCase{"FieldBeyondRecordLength", TableFormat::FoxPro2,
                                    [](Bytes& dbf, Bytes&) { dbf[10] = 20, dbf[11] = 0; },
                                    FailsAt::Open, "table"},
                      MalformedCase{"ZeroRecordLength", TableFormat::FoxPro2,
                                    [](Bytes& dbf, Bytes&) { dbf[10] = dbf[11] = 0; },
                                    FailsAt::Open, "table"},
                      MalformedCase{"UnknownFieldType", TableFormat::FoxPro2,
                                    [](Bytes& dbf, Bytes&) { dbf[32 + 11] = 'Z'; }, FailsAt::Open,
                                    "table"},
                      MalformedCase{"DateThreeBytesWide", TableFormat::FoxPro2,
                                    [](Bytes& dbf, Bytes&) { dbf[32 + 2 * kDescriptor + 16] = 3; },
                                    FailsAt::Open, "table"},
                      MalformedCase{"UnsupportedVersion", TableFormat::FoxPro2,
                                    [](Bytes& dbf, Bytes&) { dbf[0] = 0x02; }, FailsAt::Open,
                                    "table"},
                      MalformedCase{"MemoFileMissing", TableFormat::FoxPro2,
                                    [](Bytes&, Bytes& fpt) { fpt.clear(); }, FailsAt::Open, "memo"},
                      MalformedCase{"MemoHeaderTruncated", TableFormat::FoxPro2,
                                    [](Bytes&, Bytes& fpt) { fpt.resize(100); }, FailsAt::Open,
                                    "memo"},
                      MalformedCase{"MemoBlockSizeZero", TableFormat::FoxPro2,
                                    [](Bytes&, Bytes& fpt) { fpt[6] = fpt[7] = 0; }, FailsAt::Open,
                                    "memo"},
                      MalformedCase{"MemoPointerBeyondEnd", TableFormat::FoxPro2,
                                    [](Bytes& dbf, Bytes&) { setMemoPointer(dbf, "    999999"); },
                                    FailsAt::ReadingMemo, "memo"},
                      MalformedCase{"MemoPointerIntoHeader", TableFormat::FoxPro2,
                                    [](Bytes& dbf, Bytes&) { setMemoPointer(dbf, "         1"); },
                                    FailsAt::ReadingMemo, "memo"},
                      MalformedCase{"MemoPointerNotANumber", TableFormat::FoxPro2,
                                    [](Bytes& dbf, Bytes&) { setMemoPointer(dbf, "   abc    "); },
                                    FailsAt::ReadingMemo, "table"},
                      MalformedCase{"MemoLengthBeyondEnd", TableFormat::FoxPro2,
                                    [](Bytes&, Bytes& fpt) { fpt[512 + 4] = 0x7F; },
                                    FailsAt::ReadingMemo, "memo"},
                      MalformedCase{"DbtMemoWithoutTerminator", TableFormat::DBase3,
                                    [](Bytes&, Bytes& fpt) {
                                        std::replace(fpt.begin() + 512, fpt.end(),
                                                     std::uint8_t{0x1A}, std::uint8_t{'x'});
                                    },
                                    FailsAt::ReadingMemo, "memo"},
                      MalformedCase{"CountBeyondFileEnd", TableFormat::FoxPro2,
                                    [](Bytes& dbf, Bytes&) { dbf[4] = 0xE8, dbf[5] = 0x03; },
                                    FailsAt::Writing, "table"},
                      MalformedCase{"ThirdRecordCutShort", TableFormat::FoxPro2,
                                    [](Bytes& dbf, Bytes&) {
                                        dbf.resize(kHeaderLength + 3 * kRecordLength - 5);
                                        dbf[4] = 3;  // the third row is cut short
                                    },
                                    FailsAt::Writing, "table"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
}  // namespace db::dbf
