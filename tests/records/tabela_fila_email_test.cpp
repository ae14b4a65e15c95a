// The mail queue table: created when missing, its EMAIL column widened, rows kept.
#include "records/tabela_fila_email.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/dbf/dbf_backend_table.h"
#include "db/dbf/dbf_test_support.h"
#include "db/dbf/sqlite_fixture_tables.h"

namespace db::dbf {
namespace {

using records::kMailQueueConversionMessage;
using records::kMailQueueEmailWidth;
using records::MailQueuePreparation;
using records::prepareMailQueueTable;
using test::makeTable;
using test::numberField;
using test::textField;

// The structure and rows as the table engine reads them back. (The Debian DBF readers stop at
// 255-character fields, so the wide EMAIL is checked on the header bytes instead.)
std::string dumped(const std::filesystem::path& path) {
    // Builds one line with name, type and width of the fields, then one line per record with "|"
    // after each value, so that a whole table can be compared as one text.
    const Table table = Table::open(path, OpenMode::ReadOnly);
    std::string text;
    for (const FieldDescriptor& field : table.fields()) {
        text += fmt::format("{} {}({});", field.name, static_cast<char>(field.type), field.length);
    }
    text += "\n";
    // Record numbers start at 1, so the last one equals recordCount.
    for (std::uint32_t i = 1; i <= table.recordCount(); ++i) {
        const Record record = table.readRecord(i);
        for (const FieldDescriptor& field : table.fields()) {
            const std::string value = record.text(field.name);
            // Spaces are trimmed on both sides because numbers are padded on the left and texts on
            // the right. A value of spaces alone becomes empty, which also avoids calling substr
            // with npos.
            const auto first = value.find_first_not_of(' ');
            text += (first == std::string::npos
                         ? std::string()
                         : value.substr(first, value.find_last_not_of(' ') + 1 - first)) +
                    "|";
        }
        text += "\n";
    }
    return text;
}

constexpr const char* kStructure =
    "CODIGO N(9);CODIGO_CTE C(9);SERIE_CTE C(3);CHAVE_CTE C(44);EMAIL C(600);STATUS C(1);\n";

// The EMAIL descriptor (fifth field) stores 600 as its low byte in the length and its high
// byte in the decimals, as xBase programs store character fields wider than 255.
void expectWideEmailDescriptor(const std::filesystem::path& path) {
    const auto bytes = test::readFile(path);
    // The file starts with a 32-byte header and each field descriptor takes 32 bytes, so the fifth
    // one begins at byte 160.
    const std::size_t descriptor = 32 + 4 * 32;
    // Guards the indexing below; when it fails it leaves this helper only, and the calling test
    // goes on.
    ASSERT_GT(bytes.size(), descriptor + 32);
    EXPECT_EQ(std::string(bytes.begin() + descriptor, bytes.begin() + descriptor + 5), "EMAIL");
    EXPECT_EQ(bytes[descriptor + 11], 'C');
    // 600 is 2 * 256 + 88, so the length byte holds 88 and the decimals byte holds 2.
    EXPECT_EQ(bytes[descriptor + 16], 600 % 256);
    EXPECT_EQ(bytes[descriptor + 17], 600 / 256);
}

// Writes a queue with the same six fields as kStructure except for an EMAIL of 254. The rows
// include an accented letter and two addresses in one field, so a conversion that damages text
// would show.
void makeOldQueue(const std::filesystem::path& path) {
    makeTable(
        path,
        {numberField("CODIGO", 9), textField("CODIGO_CTE", 9), textField("SERIE_CTE", 3),
         textField("CHAVE_CTE", 44), textField("EMAIL", 254), textField("STATUS", 1)},
        {{std::int64_t{1}, "000000123", "001", std::string(44, '3'), "joão@exemplo.com.br", "N"},
         {std::int64_t{2}, "000000124", "001", std::string(44, '4'), "b@b.com; c@c.com", "E"}},
        {test::tag("CODIGO", "CODIGO")});
}

// Another program holding the table open until the test ends.
class OtherOpener {
  public:
    // The file is held by a child process because the conversion has to notice another program,
    // not this one. The pipe makes the constructor wait until the child has tried to open the
    // file.
    explicit OtherOpener(const std::filesystem::path& path) {
        int ready[2];
        if (::pipe(ready) != 0) {
            throw std::runtime_error("pipe");
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            // The child reports the result as one byte and then sleeps with the file still open.
            // It never returns into the test code.
            const int fd = ::open(path.c_str(), O_RDWR);
            const char state = fd >= 0 ? 'y' : 'n';
            (void)!::write(ready[1], &state, 1);
            ::pause();
            ::_exit(0);
        }
        ::close(ready[1]);
        // Starts at 0, so a child that ends without writing counts as not opened.
        char state = 0;
        (void)!::read(ready[0], &state, 1);
        ::close(ready[0]);
        opened_ = state == 'y';
    }
    ~OtherOpener() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    // A failed open does not throw, so the test must ask here before it relies on the file being
    // held.
    bool opened() const { return opened_; }

  private:
    pid_t pid_ = -1;
    bool opened_ = false;
};

TEST(MailQueueTable, AMissingQueueIsCreatedWithItsSixFieldsAndAnIndex) {
    test::TempFolder folder;
    const auto company = folder / "FIRMA01";
    std::filesystem::create_directories(company);

    const MailQueuePreparation outcome = prepareMailQueueTable(company);
    EXPECT_EQ(outcome.creationError, "");
    EXPECT_EQ(outcome.conversionError, "");

    const auto path = company / "CTE" / "CTEENV.DBF";
    // With no rows the dump is the structure line alone.
    EXPECT_EQ(dumped(path), kStructure);
    expectWideEmailDescriptor(path);
    const IndexedTable table = IndexedTable::open(path, OpenMode::ReadOnly);
    ASSERT_NE(table.index(), nullptr);
    EXPECT_NE(table.index()->findTag("CODIGO"), nullptr);

    // Comparing the bytes also catches a rewrite that would leave the same fields and rows but
    // change the header or the layout.
    const auto before = test::readFile(path);
    EXPECT_EQ(prepareMailQueueTable(company).conversionError, "");
    EXPECT_EQ(test::readFile(path), before) << "a second start-up must leave the table alone";
}

TEST(MailQueueTable, ANarrowEmailIsWidenedWithTheRowsKept) {
    test::TempFolder folder;
    const auto company = folder / "FIRMA01";
    // Folder and file are in lower case here, and Linux tells the cases apart, so the preparation
    // has to look for existing names without regard to case.
    std::filesystem::create_directories(company / "cte");
    const auto path = company / "cte" / "cteenv.dbf";
    makeOldQueue(path);

    const MailQueuePreparation outcome = prepareMailQueueTable(company);
    EXPECT_EQ(outcome.conversionError, "") << outcome.cause;
    EXPECT_EQ(outcome.creationError, "");
    // Only the EMAIL width may differ after the conversion; order, numbers and texts of both rows
    // stay.
    EXPECT_EQ(dumped(path), std::string(kStructure) + "1|000000123|001|" + std::string(44, '3') +
                                "|joão@exemplo.com.br|N|\n" + "2|000000124|001|" +
                                std::string(44, '4') + "|b@b.com; c@c.com|E|\n");
    expectWideEmailDescriptor(path);
    const IndexedTable reopened = IndexedTable::open(path, OpenMode::ReadOnly);
    ASSERT_NE(reopened.index(), nullptr);
    // The index must have been brought in line with the converted table, not merely exist.
    EXPECT_TRUE(reopened.index()->verify().empty());
    EXPECT_FALSE(std::filesystem::exists(company / "CTE")) << "the existing folder is used";
}

TEST(MailQueueTable, AQueueHeldByAnotherProgramIsNotConverted) {
    test::TempFolder folder;
    const auto company = folder / "FIRMA01";
    std::filesystem::create_directories(company / "CTE");
    const auto path = company / "CTE" / "CTEENV.DBF";
    makeOldQueue(path);
    const auto before = test::readFile(path);

    OtherOpener mailer(path);
    // Stops here if the child could not open the file, since the refusal expected below would then
    // have no cause.
    ASSERT_TRUE(mailer.opened());
    const MailQueuePreparation outcome = prepareMailQueueTable(company);
    // The text is compared whole, with its leading spaces and CR LF line ends.
    EXPECT_EQ(outcome.conversionError,
              "                         Erro ao converter a tabela CTEENV\r\n\r\n"
              "Verifique se ela não está aberta por outro aplicativo.");
    EXPECT_EQ(outcome.creationError, "");
    // A refused conversion must leave the old table byte for byte as it was.
    EXPECT_EQ(test::readFile(path), before);
}

TEST(MailQueueTable, ACreationThatCannotStartGivesTheErrorBoxText) {
    test::TempFolder folder;
    const auto company = folder / "FIRMA01";
    std::filesystem::create_directories(company);
    test::writeFile(company / "CTE", {'x'});  // a file where the folder should be

    const MailQueuePreparation outcome = prepareMailQueueTable(company);
    // The failure comes back as text, not as an exception, and it names the full path that could
    // not be created. The conversion message stays empty.
    EXPECT_EQ(outcome.creationError,
              "Erro na criação do arquivo " + company.string() + "/CTE/CTEENV.DBF!!");
    EXPECT_EQ(outcome.conversionError, "");
}

}  // namespace
}  // namespace db::dbf
