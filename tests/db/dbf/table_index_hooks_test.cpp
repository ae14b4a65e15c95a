// The table keeps its indexes told of every write, and refuses writes they cannot follow.
#include <gtest/gtest.h>

#include <stdexcept>

#include "db/dbf/table.h"
#include "dbf_test_support.h"

namespace db::dbf {
namespace {

using test::TempFolder;

struct Journal {
    std::vector<std::string> calls;
    bool refuse = false;
};

std::string keyOf(const RecordView& view) {
    const FieldDescriptor& code = (*view.fields)[0];
    return std::string(view.bytes.begin() + code.offset,
                       view.bytes.begin() + code.offset + code.length) +
           (view.deleted() ? "*" : "");
}

class RecordingIndex : public IndexMaintainer {
  public:
    explicit RecordingIndex(Journal& journal) : journal_(journal) {}
    void checkWritable() const override {
        if (journal_.refuse) {
            throw std::runtime_error("a tag CODIGO usa uma função desconhecida");
        }
    }
    void recordAppended(const RecordView& record) override {
        journal_.calls.push_back("append " + std::to_string(record.recordNumber) + " " +
                                 keyOf(record));
    }
    void recordChanged(const RecordView& before, const RecordView& after) override {
        journal_.calls.push_back("change " + std::to_string(after.recordNumber) + " " +
                                 keyOf(before) + " -> " + keyOf(after));
    }

  private:
    Journal& journal_;
};

class IndexHooks : public ::testing::Test {
  protected:
    void SetUp() override {
        table.attachIndex(std::make_unique<RecordingIndex>(journal));
        table.attachIndex(std::make_unique<RecordingIndex>(second));
    }

    void appendCode(const char* code) {
        RecordEditor editor = table.append();
        editor.setText("CODIGO", code);
        editor.post();
    }

    TempFolder folder;
    Table table = Table::create(
        folder / "SICTEREG.DBF",
        {{"CODIGO", FieldType::Character, 0, 3, 0, 0}, {"OBS", FieldType::Memo, 0, 10, 0, 0}},
        TableFormat::FoxPro2, platform::CodePage::Windows1252);
    Journal journal;
    Journal second;
};

TEST_F(IndexHooks, EveryWriteReachesEveryIndexWithTheRecordAsStored) {
    appendCode("001");
    appendCode("002");
    RecordEditor editor = table.edit(1);
    editor.setText("CODIGO", "009");
    editor.post();
    table.deleteRecord(2);
    table.recallRecord(2);
    table.edit(1).post();  // nothing changed: nothing written, nothing told

    const std::vector<std::string> expected{"append 1 001", "append 2 002", "change 1 001 -> 009",
                                            "change 2 002 -> 002*", "change 2 002* -> 002"};
    EXPECT_EQ(journal.calls, expected);
    EXPECT_EQ(second.calls, expected);
}

TEST_F(IndexHooks, AnIndexThatCannotBeKeptRefusesTheWriteBeforeAnyByte) {
    appendCode("001");
    const auto tableBefore = test::readFile(table.path());
    const auto memoBefore = test::readFile(folder / "SICTEREG.FPT");
    second.refuse = true;
    const std::function<void()> writes[] = {
        [&] { appendCode("002"); },
        [&] {
            RecordEditor editor = table.edit(1);
            editor.setText("OBS", "memo que não pode ser gravado");
            editor.post();
        },
        [&] { table.deleteRecord(1); },
    };
    for (const auto& write : writes) {
        try {
            write();
            ADD_FAILURE() << "write went through";
        } catch (const db::Error& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find("SICTEREG.DBF"), std::string::npos) << message;
            EXPECT_NE(message.find("tag CODIGO"), std::string::npos) << message;
        }
    }
    EXPECT_EQ(test::readFile(table.path()), tableBefore);
    EXPECT_EQ(test::readFile(folder / "SICTEREG.FPT"), memoBefore);
    EXPECT_EQ(journal.calls.size(), 1u);
    second.refuse = false;
    table.deleteRecord(1);
    EXPECT_TRUE(table.readRecord(1).deleted()) << "the record lock was released by the failure";
}

TEST(CrashSafeAppend, ARecordLeftWithoutItsCountIsOverwrittenByTheNextAppend) {
    TempFolder folder;
    const auto path = folder / "t.dbf";
    {
        Table table = Table::create(path, {{"CODIGO", FieldType::Character, 0, 3, 0, 0}},
                                    TableFormat::FoxPro2, platform::CodePage::Windows1252);
        RecordEditor editor = table.append();
        editor.setText("CODIGO", "001");
        editor.post();
    }
    // A crash between writing a record and writing the count leaves the row past the count.
    auto bytes = test::readFile(path);
    bytes.pop_back();
    for (char c : std::string(" 999")) {
        bytes.push_back(static_cast<std::uint8_t>(c));
    }
    bytes.push_back(0x1A);
    test::writeFile(path, bytes);

    Table table = Table::open(path);
    EXPECT_EQ(table.recordCount(), 1u) << "the half-appended row is not a row";
    RecordEditor editor = table.append();
    editor.setText("CODIGO", "002");
    EXPECT_EQ(editor.post(), 2u);
    EXPECT_EQ(table.readRecord(2).text("CODIGO"), "002");
    EXPECT_EQ(test::readFile(path).size(), bytes.size());
}

}  // namespace
}  // namespace db::dbf

namespace db::dbf {
namespace {

TEST(AutoIncrement, AppendsTakeTheNextValueFromTheFieldDescriptor) {
    TempFolder folder;
    const auto path = folder / "vfp.dbf";
    Table::create(
        path, {{"NOME", FieldType::Character, 0, 5, 0, 0}, {"ID", FieldType::Integer, 0, 4, 0, 0}},
        TableFormat::VisualFoxPro, platform::CodePage::Windows1252);
    auto bytes = test::readFile(path);
    const std::size_t idDescriptor = 32 + 32;
    bytes[0] = 0x31;                  // Visual FoxPro with auto-increment
    bytes[idDescriptor + 18] = 0x08;  // auto-increment field
    bytes[idDescriptor + 19] = 100;   // next value
    bytes[idDescriptor + 23] = 5;     // step
    test::writeFile(path, bytes);

    Table table = Table::open(path);
    for (const char* name : {"a", "b"}) {
        RecordEditor editor = table.append();
        editor.setText("NOME", name);
        editor.post();
    }
    EXPECT_EQ(table.readRecord(1).integer("ID"), 100);
    EXPECT_EQ(table.readRecord(2).integer("ID"), 105);
    EXPECT_EQ(test::readFile(path)[idDescriptor + 19], 110);
}

}  // namespace
}  // namespace db::dbf
