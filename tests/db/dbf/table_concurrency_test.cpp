// Several processes on one table, as the host ERP, the mailer and this program are.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "db/dbf/byte_range_lock.h"
#include "db/dbf/table.h"
#include "db/dbf/widen_field.h"
#include "dbf_test_support.h"

namespace db::dbf {
namespace {

using test::TempFolder;

// A child process that runs `body` once `go()` is called, and can tell the parent it is ready.
class Child {
  public:
    explicit Child(const std::function<void(Child&)>& body) {
        if (::pipe(toChild_) != 0 || ::pipe(toParent_) != 0) {
            throw std::runtime_error("pipe");
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            int status = 0;
            try {
                body(*this);
            } catch (const std::exception& error) {
                std::fprintf(stderr, "child: %s\n", error.what());
                status = 1;
            }
            ::_exit(status);
        }
    }
    ~Child() {
        if (pid_ > 0) {
            go();
            join();
        }
    }

    // In the child.
    void ready() { (void)!::write(toParent_[1], "r", 1); }
    void waitForGo() {
        char c;
        (void)!::read(toChild_[0], &c, 1);
    }

    // In the parent.
    void waitUntilReady() {
        char c;
        (void)!::read(toParent_[0], &c, 1);
    }
    void go() { (void)!::write(toChild_[1], "g", 1); }
    int join() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    pid_t pid_ = -1;
    int toChild_[2] = {-1, -1};
    int toParent_[2] = {-1, -1};
};

std::vector<FieldDescriptor> queueFields() {
    return {{"CODIGO", FieldType::Numeric, 0, 9, 0, 0},
            {"EMAIL", FieldType::Character, 0, 254, 0, 0},
            {"STATUS", FieldType::Character, 0, 1, 0, 0},
            {"OBS", FieldType::Memo, 0, 10, 0, 0}};
}

TEST(TableConcurrency, TwoProcessesAppendingAtOnceLandDistinctRowsAndTheRightCount) {
    TempFolder folder;
    const auto path = folder / "CTEENV.DBF";
    Table::create(path, queueFields(), TableFormat::FoxPro2, platform::CodePage::Windows1252);
    constexpr int kRowsEach = 40;
    auto appender = [&](int who) {
        return [&path, who](Child& self) {
            Table table = Table::open(path);
            self.ready();
            self.waitForGo();
            for (int i = 0; i < kRowsEach; ++i) {
                RecordEditor editor = table.append();
                editor.setInteger("CODIGO", who * 1000 + i);
                editor.setText("OBS", "memo " + std::to_string(who * 1000 + i));
                editor.post();
            }
        };
    };
    Child first(appender(1));
    Child second(appender(2));
    first.waitUntilReady();
    second.waitUntilReady();
    first.go();
    second.go();
    ASSERT_EQ(first.join(), 0);
    ASSERT_EQ(second.join(), 0);

    Table table = Table::open(path, OpenMode::ReadOnly);
    ASSERT_EQ(table.recordCount(), 2u * kRowsEach);
    constexpr std::size_t kHeader = 32 + 32 * 4 + 1;
    constexpr std::size_t kRecord = 1 + 9 + 254 + 1 + 10;
    EXPECT_EQ(test::readFile(path).size(), kHeader + 2 * kRowsEach * kRecord + 1)
        << "rows back to back, one end-of-file marker";
    std::set<std::int64_t> codes;
    for (std::uint32_t n = 1; n <= table.recordCount(); ++n) {
        const Record record = table.readRecord(n);
        const std::int64_t code = record.integer("CODIGO");
        codes.insert(code);
        EXPECT_EQ(record.text("OBS"), "memo " + std::to_string(code)) << "record " << n;
    }
    EXPECT_EQ(codes.size(), 2u * kRowsEach);
}

TEST(TableConcurrency, AnotherOpenSeesAppendedRowsAtOnce) {
    TempFolder folder;
    const auto path = folder / "t.dbf";
    Table writer =
        Table::create(path, queueFields(), TableFormat::FoxPro2, platform::CodePage::Windows1252);
    Table reader = Table::open(path, OpenMode::ReadOnly);
    EXPECT_EQ(reader.recordCount(), 0u);
    writer.append().post();
    writer.append().post();
    EXPECT_EQ(reader.recordCount(), 2u);
}

// How the other program holds record 1 (or the header, for appends).
struct LockCase {
    const char* name;
    std::function<void(const std::filesystem::path&, Child&)> holdLock;
    bool blocksEdit;
    bool blocksAppend;
};

void holdPosixLock(const std::filesystem::path& path, Child& self, std::uint64_t offset) {
    const int fd = ::open(path.c_str(), O_RDWR);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(offset);
    lock.l_len = 1;
    if (::fcntl(fd, F_SETLK, &lock) != 0) {
        throw std::runtime_error("lock");
    }
    self.ready();
    self.waitForGo();
}

class LockedByAnotherProcess : public ::testing::TestWithParam<LockCase> {};

TEST_P(LockedByAnotherProcess, WritesWaitThenFailWithTheClearMessage) {
    const LockCase& param = GetParam();
    TempFolder folder;
    const auto path = folder / "SICRTC.DBF";
    {
        Table table = Table::create(path, queueFields(), TableFormat::FoxPro2,
                                    platform::CodePage::Windows1252);
        table.append().post();
        table.append().post();
    }
    const auto before = test::readFile(path);
    Child other([&](Child& self) { param.holdLock(path, self); });
    other.waitUntilReady();

    Table table = Table::open(path);
    table.setLockTimeout(std::chrono::milliseconds(150));
    if (param.blocksEdit) {
        try {
            table.edit(1);
            ADD_FAILURE() << "edit went through a lock held by another process";
        } catch (const db::Error& error) {
            EXPECT_EQ(std::string(error.what()), "Registro 1 da tabela " + path.string() +
                                                     " está bloqueado por outro usuário.");
        }
    }
    if (param.blocksAppend) {
        EXPECT_THROW(table.append().post(), db::Error);
    }
    EXPECT_EQ(test::readFile(path), before) << "nothing written while locked";
    table.edit(2).post();  // other records stay free

    other.go();
    ASSERT_EQ(other.join(), 0);
    RecordEditor editor = table.edit(1);
    editor.setText("STATUS", "N");
    editor.post();
    EXPECT_EQ(table.append().post(), 3u);
}

INSTANTIATE_TEST_SUITE_P(
    Holders, LockedByAnotherProcess,
    ::testing::Values(LockCase{"OurEngineEditing",
                               [](const std::filesystem::path& path, Child& self) {
                                   Table table = Table::open(path);
                                   RecordEditor editor = table.edit(1);
                                   self.ready();
                                   self.waitForGo();
                               },
                               true, false},
                      LockCase{"PosixLockOnTheFoxProRecordByte",
                               [](const std::filesystem::path& path, Child& self) {
                                   holdPosixLock(path, self, 0x7FFFFFFE - 1);
                               },
                               true, false},
                      LockCase{"PosixLockOnTheFoxProHeaderByte",
                               [](const std::filesystem::path& path, Child& self) {
                                   holdPosixLock(path, self, 0x7FFFFFFE);
                               },
                               false, true}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(RecordLocks, EditLocksTheFoxProRecordByteUntilPost) {
    TempFolder folder;
    const auto path = folder / "t.dbf";
    Table table =
        Table::create(path, queueFields(), TableFormat::FoxPro2, platform::CodePage::Windows1252);
    table.append().post();
    table.append().post();
    const int probe = ::open(path.c_str(), O_RDWR);
    auto lockedAt = [&](std::uint64_t offset) {
        struct flock query {};
        query.l_type = F_WRLCK;
        query.l_whence = SEEK_SET;
        query.l_start = static_cast<off_t>(offset);
        query.l_len = 1;
        ::fcntl(probe, F_OFD_GETLK, &query);
        return query.l_type != F_UNLCK;
    };
    {
        RecordEditor editor = table.edit(2);
        EXPECT_TRUE(lockedAt(0x7FFFFFFE - 2));
        EXPECT_FALSE(lockedAt(0x7FFFFFFE - 1));
        EXPECT_FALSE(lockedAt(0x7FFFFFFE));
        editor.post();
        EXPECT_FALSE(lockedAt(0x7FFFFFFE - 2));
        EXPECT_THROW(editor.post(), db::Error) << "a posted edit cannot be posted again";
    }
    {
        RecordEditor editor = table.edit(1);
        EXPECT_THROW(table.edit(1), db::Error) << "the same record twice in one table";
    }
    EXPECT_FALSE(lockedAt(0x7FFFFFFE - 1)) << "released when the editor goes away";
    ::close(probe);
}

class Widening : public ::testing::Test {
  protected:
    void SetUp() override {
        Table table = Table::create(path, queueFields(), TableFormat::FoxPro2,
                                    platform::CodePage::Windows1252);
        for (int i = 1; i <= 3; ++i) {
            RecordEditor editor = table.append();
            editor.setInteger("CODIGO", i);
            editor.setText("EMAIL", "cliente" + std::to_string(i) + "@exemplo.com.br");
            editor.setText("STATUS", "N");
            editor.setText("OBS", "memorando " + std::to_string(i));
            editor.post();
        }
        table.deleteRecord(2);
    }

    TempFolder folder;
    std::filesystem::path path = folder / "CTEENV.DBF";
};

TEST_F(Widening, KeepsRowsDeletedFlagsAndMemos) {
    const auto memoBefore = test::readFile(folder / "CTEENV.FPT");
    widenCharacterField(path, "email", 600);

    EXPECT_EQ(test::readFile(folder / "CTEENV.FPT"), memoBefore) << "memo file untouched";
    Table table = Table::open(path);
    EXPECT_EQ(table.fields()[1].length, 600);
    EXPECT_EQ(table.fields()[2].offset, 1u + 9 + 600);
    ASSERT_EQ(table.recordCount(), 3u);
    for (std::uint32_t n = 1; n <= 3; ++n) {
        const Record record = table.readRecord(n);
        const std::string email = "cliente" + std::to_string(n) + "@exemplo.com.br";
        EXPECT_EQ(record.text("EMAIL"), email + std::string(600 - email.size(), ' '));
        EXPECT_EQ(record.integer("CODIGO"), n);
        EXPECT_EQ(record.text("STATUS"), "N");
        EXPECT_EQ(record.text("OBS"), "memorando " + std::to_string(n));
        EXPECT_EQ(record.deleted(), n == 2);
    }
    RecordEditor editor = table.append();
    editor.setText("EMAIL", std::string(600, 'z'));
    EXPECT_EQ(editor.post(), 4u);
    EXPECT_EQ(table.readRecord(4).text("EMAIL"), std::string(600, 'z'));

    widenCharacterField(path, "EMAIL", 600);  // already wide: nothing to do
    EXPECT_THROW(widenCharacterField(path, "EMAIL", 300), db::Error);
    EXPECT_THROW(widenCharacterField(path, "CODIGO", 20), db::Error);
    EXPECT_THROW(widenCharacterField(path, "NADA", 20), db::Error);
}

struct OpenerCase {
    const char* name;
    const char* file;  // opened by the other process
};

class WideningWhileOpen : public Widening, public ::testing::WithParamInterface<OpenerCase> {};

TEST_P(WideningWhileOpen, IsRefusedAndChangesNothing) {
    const auto opened = folder / GetParam().file;
    Child other([&](Child& self) {
        const int fd = ::open(opened.c_str(), O_RDONLY);
        if (fd < 0) {
            throw std::runtime_error("open");
        }
        self.ready();
        self.waitForGo();
    });
    other.waitUntilReady();
    const auto before = test::readFile(path);
    try {
        widenCharacterField(path, "EMAIL", 600);
        ADD_FAILURE() << "widened while another process had the table open";
    } catch (const db::Error& error) {
        EXPECT_NE(std::string(error.what()).find("aberta por outro aplicativo"), std::string::npos)
            << error.what();
        EXPECT_NE(std::string(error.what()).find(path.string()), std::string::npos);
    }
    EXPECT_EQ(test::readFile(path), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                            std::filesystem::directory_iterator()),
              2)
        << "no temporary file left behind";
    other.go();
    ASSERT_EQ(other.join(), 0);
    widenCharacterField(path, "EMAIL", 600);
    EXPECT_EQ(Table::open(path).fields()[1].length, 600);
}

INSTANTIATE_TEST_SUITE_P(Openers, WideningWhileOpen,
                         ::testing::Values(OpenerCase{"Table", "CTEENV.DBF"},
                                           OpenerCase{"MemoFile", "CTEENV.FPT"}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(Widening, IsRefusedWhileALockIsHeldOrThisProcessHasTheTableOpen) {
    {
        Table table = Table::open(path);
        EXPECT_THROW(widenCharacterField(path, "EMAIL", 600), db::Error);
    }
    Child locker([&](Child& self) { holdPosixLock(path, self, 0x7FFFFFFE - 3); });
    locker.waitUntilReady();
    try {
        widenCharacterField(path, "EMAIL", 600);
        ADD_FAILURE() << "widened under a lock";
    } catch (const db::Error& error) {
        EXPECT_NE(std::string(error.what()).find("bloqueio"), std::string::npos) << error.what();
    }
}

}  // namespace
}  // namespace db::dbf
