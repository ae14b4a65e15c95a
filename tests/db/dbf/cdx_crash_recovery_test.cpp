// A writer killed at any moment, and other xBase programs holding the index lock: the index
// either agrees with its table or is rebuilt on the next open, and a held lock is respected.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include "db/backend.h"
#include "db/dbf/byte_range_lock.h"
#include "db/dbf/cdx_page_file.h"
#include "db/dbf/dbf_backend_table.h"
#include "db/dbf/table.h"
#include "dbf_test_support.h"

namespace db::dbf {
namespace {

using test::TempFolder;
using namespace std::chrono_literals;

std::filesystem::path queueTable(const TempFolder& folder) {
    const std::filesystem::path path = folder / "CTEENV.DBF";
    Table::create(path,
                  {{"CODIGO", FieldType::Numeric, 0, 9, 0, 0},
                   {"CODIGO_CTE", FieldType::Character, 0, 9, 0, 0}},
                  TableFormat::FoxPro2, platform::CodePage::Windows1252);
    createStructuralIndex(
        path, {{"CODIGO", "CODIGO", "", false, false}, {"CHAVE", "CODIGO_CTE", "", false, false}});
    return path;
}

void appendRow(IndexedTable& table, int code) {
    RecordEditor row = table.table().append();
    row.setInteger("CODIGO", code);
    row.setText("CODIGO_CTE", std::to_string(code));
    row.post();
}

// key -> record number, as Perl XBase's index_dump (an independent reader) lists the tag.
std::multimap<std::string, std::uint32_t> dumpedKeys(const std::filesystem::path& index) {
    const auto dump =
        test::runProcess({"/usr/bin/index_dump", "--type=char", index.string(), "CHAVE"});
    EXPECT_EQ(dump.exitCode, 0) << dump.output;
    std::multimap<std::string, std::uint32_t> keys;
    std::istringstream lines(dump.output);
    std::string key;
    std::uint32_t record = 0;
    while (lines >> key >> record) {
        keys.emplace(key, record);
    }
    return keys;
}

std::multimap<std::string, std::uint32_t> tableKeys(const std::filesystem::path& path) {
    const Table table = Table::open(path, OpenMode::ReadOnly);
    std::multimap<std::string, std::uint32_t> keys;
    for (std::uint32_t r = 1; r <= table.recordCount(); ++r) {
        std::string key = table.readRecord(r).text("CODIGO_CTE");
        keys.emplace(key.substr(0, key.find_last_not_of(' ') + 1), r);
    }
    return keys;
}

bool marked(const std::filesystem::path& index) {
    const cdx::PageFile file(index, cdx::PageFile::Access::ReadOnly);
    return file.updating();
}

TEST(CdxCrashRecovery, AWriteCutShortIsMarkedAndTheNextOpenRebuildsTheIndex) {
    const TempFolder folder;
    const auto path = queueTable(folder);
    {
        IndexedTable table = IndexedTable::open(path);
        appendRow(table, 1);
        appendRow(table, 2);
    }
    const auto index = structuralIndexPath(path);
    // What a writer killed between the table write and the index update leaves: the mark,
    // and a row the index does not have.
    {
        cdx::PageFile file(index, cdx::PageFile::Access::ReadWrite);
        file.setUpdating(true);
        Table bare = Table::open(path);
        RecordEditor row = bare.append();
        row.setInteger("CODIGO", 3);
        row.setText("CODIGO_CTE", "3");
        row.post();
    }
    EXPECT_TRUE(marked(index));
    EXPECT_EQ(dumpedKeys(index).size(), 2u);  // still readable by other programs

    // A read-only open rebuilds it as well: lookups must not trust it.
    const IndexedTable reopened = IndexedTable::open(path, OpenMode::ReadOnly);
    EXPECT_FALSE(marked(index));
    for (const auto& problem : reopened.index()->verify())
        ADD_FAILURE() << problem;
    EXPECT_EQ(dumpedKeys(index), tableKeys(path));
}

TEST(CdxCrashRecovery, FinishedWritesLeaveNoMark) {
    const TempFolder folder;
    const auto path = queueTable(folder);
    IndexedTable table = IndexedTable::open(path);
    appendRow(table, 7);
    RecordEditor edit = table.table().edit(1);
    edit.setText("CODIGO_CTE", "8");
    edit.post();
    EXPECT_FALSE(marked(structuralIndexPath(path)));
    EXPECT_EQ(dumpedKeys(structuralIndexPath(path)), tableKeys(path));
}

// Writers killed with SIGKILL at random moments; after each kill the recovery path (the next
// open) must leave the index agreeing with the table.
TEST(CdxCrashRecovery, WritersKilledAtRandomLeaveNoIndexMismatch) {
    const TempFolder folder;
    const auto path = queueTable(folder);
    const auto index = structuralIndexPath(path);
    std::mt19937 random(20270104);
    int mismatches = 0;
    for (int kill = 0; kill < 12; ++kill) {
        const pid_t writer = ::fork();
        if (writer == 0) {
            try {
                IndexedTable table = IndexedTable::open(path);
                for (int code = kill * 100000;; ++code) {
                    appendRow(table, code);
                    if (code % 3 == 0) {
                        RecordEditor edit = table.table().edit(table.table().recordCount());
                        edit.setText("CODIGO_CTE", std::to_string(code + 50000));
                        edit.post();
                    }
                }
            } catch (...) {
                ::_exit(1);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(2000 + random() % 40000));
        ::kill(writer, SIGKILL);
        ::waitpid(writer, nullptr, 0);
        const IndexedTable recovered = IndexedTable::open(path);
        if (!recovered.index()->verify().empty() || dumpedKeys(index) != tableKeys(path)) {
            ++mismatches;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// Another program's lock on the index (a classic POSIX lock, as Harbour's VFP scheme takes it
// at 0x7FFFFFFE of the .cdx), held by a child process for `hold`.
pid_t holdIndexLock(const std::filesystem::path& index, short type, std::chrono::milliseconds hold,
                    const int (&ready)[2]) {
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(index.c_str(), type == F_WRLCK ? O_RDWR : O_RDONLY);
        struct flock lock {};
        lock.l_type = type;
        lock.l_whence = SEEK_SET;
        lock.l_start = static_cast<off_t>(kIndexLockOffset);
        lock.l_len = 1;
        const bool taken = fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0;
        (void)!::write(ready[1], taken ? "y" : "n", 1);
        std::this_thread::sleep_for(hold);
        ::_exit(0);
    }
    char answer = 0;
    (void)!::read(ready[0], &answer, 1);
    EXPECT_EQ(answer, 'y');
    return child;
}

TEST(CdxLocks, AnotherProgramsIndexLockHoldsTheWriteBackUntilItGoes) {
    const TempFolder folder;
    const auto path = queueTable(folder);
    const auto index = structuralIndexPath(path);
    IndexedTable table = IndexedTable::open(path);
    table.table().setLockTimeout(300ms);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);

    struct Case {
        short type;
        const char* what;
    };
    for (const Case held : {Case{F_WRLCK, "writer"}, Case{F_RDLCK, "reader"}}) {
        SCOPED_TRACE(held.what);
        const std::size_t before = tableKeys(path).size();
        const pid_t holder = holdIndexLock(index, held.type, 1500ms, ready);
        try {
            appendRow(table, 99);
            ADD_FAILURE() << "the write went through a held index lock";
        } catch (const db::Error& error) {
            EXPECT_NE(std::string(error.what()).find("bloqueado"), std::string::npos)
                << error.what();
        }
        EXPECT_EQ(tableKeys(path).size(), before);  // nothing written to the table either
        ::waitpid(holder, nullptr, 0);
    }
    // Released while we wait: the write goes through in turn instead of failing.
    table.table().setLockTimeout(5000ms);
    const pid_t holder = holdIndexLock(index, F_WRLCK, 300ms, ready);
    appendRow(table, 100);
    ::waitpid(holder, nullptr, 0);
    EXPECT_EQ(dumpedKeys(index), tableKeys(path));
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST(CdxLocks, ReadersShareTheIndexLock) {
    const TempFolder folder;
    const auto path = queueTable(folder);
    {
        IndexedTable table = IndexedTable::open(path);
        appendRow(table, 5);
    }
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = holdIndexLock(structuralIndexPath(path), F_RDLCK, 1000ms, ready);
    const IndexedTable table = IndexedTable::open(path, OpenMode::ReadOnly);
    CdxCursor cursor = table.index()->cursor("CHAVE");
    EXPECT_TRUE(cursor.seek("5"));
    ::waitpid(holder, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
}

}  // namespace
}  // namespace db::dbf
