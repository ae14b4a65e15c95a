// The compound index kept equal to an independent model under appends, edits and deletes.
#include "db/dbf/cdx_file.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <set>

#include "db/backend.h"

namespace db::dbf {
namespace {

namespace fs = std::filesystem;

// SICTEREG-like rows: the fields the tags below read, plus one no tag reads.
const std::vector<FieldDescriptor> kFields = {
    {"CODIGO_CTE", FieldType::Character, 1, 9, 0, 0},
    {"SERIE_CTE", FieldType::Character, 10, 3, 0, 0},
    {"NOME", FieldType::Character, 13, 30, 0, 0},
    {"VALOR", FieldType::Numeric, 43, 12, 2, 0},
    {"DATA", FieldType::Date, 55, 8, 0, 0},
    {"STATUS", FieldType::Character, 63, 1, 0, 0},
    {"OBS", FieldType::Character, 64, 20, 0, 0},
};
constexpr std::size_t kRecordLength = 84;

struct Row {
    int codigo = 0;
    std::string serie;
    std::string nome;  // Windows-1252 bytes
    double valor = 0;
    std::string data;  // YYYYMMDD or blanks
    char status = ' ';
    std::string obs;
    bool deleted = false;

    // Lays the row out as kFields describes it, after a flag byte that is '*' for a deleted
    // record. Text is both padded and cut to its width, so an overlong name loses its tail, and
    // 7.5 is written as 7.50 right-aligned in 12 bytes.
    std::vector<std::uint8_t> bytes() const {
        std::string text =
            fmt::format("{}{:09}{:<3.3}{:<30.30}{:12.2f}{:<8.8}{}{:<20.20}", deleted ? '*' : ' ',
                        codigo, serie, nome, valor, data, status, obs);
        return {text.begin(), text.end()};
    }
};

// What each tag must hold, computed here without the engine's expression evaluator.
struct TagModel {
    // The definition goes to the engine and key gives the bytes the tag should store for a row. A
    // change to an expression here needs the same change in its function.
    CdxTagDefinition definition;
    bool numeric = false;
    std::function<std::optional<std::string>(const Row&)> key;  // nullopt: left out (FOR)
};

// Accented small letters sit 0x20 above their capitals, so 0xE3 becomes 0xC3. 0xF7 is the division
// sign and must stay. 0xFF is left out of the range because its capital is not 0x20 below it.
std::string upper1252(std::string text) {
    for (char& c : text) {
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'a' && b <= 'z') || (b >= 0xE0 && b <= 0xFE && b != 0xF7)) {
            c = static_cast<char>(b - 0x20);
        }
    }
    return text;
}

std::vector<TagModel> tagModels() {
    // Adds n blanks before cutting to n, so the result has exactly n bytes whether the text was
    // short, long or empty.
    auto padded = [](const std::string& s, std::size_t n) {
        return (s + std::string(n, ' ')).substr(0, n);
    };
    return {
        {{"SIREGCTE", "CODIGO_CTE+SERIE_CTE", "", false, false},
         false,
         [=](const Row& r) { return fmt::format("{:09}", r.codigo) + padded(r.serie, 3); }},
        {{"NOME", "UPPER(NOME)", "", false, false},
         false,
         [=](const Row& r) { return upper1252(padded(r.nome, 30)); }},
        {{"VALOR", "VALOR", "", false, false},
         true,
         [](const Row& r) { return encodeNumericKey(r.valor); }},
        {{"DATACOD", "DTOS(DATA)+CODIGO_CTE", "", false, false},
         false,
         [=](const Row& r) { return padded(r.data, 8) + fmt::format("{:09}", r.codigo); }},
        {{"DVALOR", "VALOR", "", true, false},
         true,
         [](const Row& r) { return encodeNumericKey(r.valor); }},
        {{"ATIVOS", "CODIGO_CTE", "STATUS <> 'C' .AND. !DELETED()", false, false},
         false,
         [](const Row& r) -> std::optional<std::string> {
             // Both parts of the FOR condition are modelled, so a change of STATUS or of the
             // deletion flag alone can move a record into or out of this tag.
             if (r.status == 'C' || r.deleted) {
                 return std::nullopt;
             }
             return fmt::format("{:09}", r.codigo);
         }},
    };
}

std::vector<CdxTagDefinition> definitions(const std::vector<TagModel>& models) {
    std::vector<CdxTagDefinition> out;
    for (const TagModel& model : models) {
        out.push_back(model.definition);
    }
    return out;
}

using Entries = std::vector<std::pair<std::string, std::uint32_t>>;

// The entries of a tag in its own order: keys, then record numbers, reversed when descending.
Entries expectedEntries(const TagModel& model, const std::vector<Row>& rows) {
    // Sorting pairs orders by key bytes, compared as unsigned, and then by record number. This
    // also serves numeric tags, because encoded numbers must compare as bytes in the order of
    // their values. Reversing the whole list turns equal keys around too: records 1 and 4 with the
    // same key come out as 4, 1.
    Entries entries;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (auto key = model.key(rows[i])) {
            entries.emplace_back(*key, static_cast<std::uint32_t>(i + 1));
        }
    }
    std::sort(entries.begin(), entries.end());
    if (model.definition.descending) {
        std::reverse(entries.begin(), entries.end());
    }
    return entries;
}

// A backward scan is turned round before it is returned, so both directions can be compared with
// the same expected list.
Entries scan(const CdxFile& file, const std::string& tag, bool backwards = false) {
    Entries entries;
    CdxCursor cursor = file.cursor(tag);
    for (bool ok = backwards ? cursor.last() : cursor.first(); ok;
         ok = backwards ? cursor.previous() : cursor.next()) {
        entries.emplace_back(cursor.key(), cursor.recordNumber());
    }
    if (backwards) {
        std::reverse(entries.begin(), entries.end());
    }
    return entries;
}

// Takes the bytes of the rows when constructed; rows added or edited afterwards are not seen.
struct RowSource {
    explicit RowSource(const std::vector<Row>& rows) {
        for (const Row& row : rows) {
            bytes.push_back(row.bytes());
        }
    }
    // The returned function holds a pointer to this object, which must outlive its use. It makes a
    // single pass, as next is not rewound, and keeps returning null once the rows are used up.
    CdxFile::RecordSource source() {
        return [this]() -> const RecordView* {
            if (next >= bytes.size()) {
                return nullptr;
            }
            view = RecordView{&kFields, bytes[next], static_cast<std::uint32_t>(next + 1),
                              platform::CodePage::Windows1252};
            ++next;
            return &view;
        };
    }
    std::vector<std::vector<std::uint8_t>> bytes;
    std::size_t next = 0;
    RecordView view;
};

struct RunResult {
    // Stays -1 when no pipe could be made; run also gives -1 when the program was ended by a
    // signal.
    int status = -1;
    std::string output;
};

// Runs a program with its arguments as they are (no shell), collecting standard output.
RunResult run(const std::vector<std::string>& arguments) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        return {};
    }
    const pid_t pid = ::fork();
    // The child sends standard output into the pipe and standard error to /dev/null. If execv
    // returns, the program could not be started and the child leaves with 127. It uses _exit so
    // that the test process's exit handlers and buffered output are not run a second time.
    if (pid == 0) {
        ::dup2(pipeFds[1], 1);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 2);
        ::close(pipeFds[0]);
        // The pointers borrow from arguments, and execv needs a null after the last one. The first
        // argument is the path of the program itself, with no search through PATH.
        std::vector<char*> argv;
        for (const std::string& a : arguments) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    // The parent has closed its write end by now, otherwise read would never report the end of the
    // output. Reading everything before waitpid also matters: a child with more output than the
    // pipe holds would block, and both processes would wait forever.
    RunResult result;
    char buffer[65536];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
        result.output.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// The program must be installed: without it run gives status 127 and the comparing tests fail.
constexpr const char* kIndexDump = "/usr/bin/index_dump";

// The independent reader's listing must equal ours in storage order (ascending).
void expectIndexDumpAgrees(const fs::path& path, const TagModel& model, Entries ours) {
    // Our list arrives in tag order, which for a descending tag is the reverse of storage order.
    // It is taken by value so that it can be turned round here.
    if (model.definition.descending) {
        std::reverse(ours.begin(), ours.end());
    }
    const RunResult result = run({kIndexDump, model.numeric ? "--type=num" : "--type=char",
                                  path.string(), model.definition.name});
    ASSERT_EQ(result.status, 0) << model.definition.name;
    std::vector<std::pair<std::string, std::uint32_t>> listed;
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);) {
        // The record number follows the last blank, as keys may hold blanks themselves: "MARIA
        // LTDA 12" splits into "MARIA LTDA" and 12.
        const auto space = line.rfind(' ');
        ASSERT_NE(space, std::string::npos) << line;
        listed.emplace_back(line.substr(0, space),
                            static_cast<std::uint32_t>(std::stoul(line.substr(space + 1))));
    }
    // The sizes must agree first, since the loop indexes both lists by the same number.
    ASSERT_EQ(listed.size(), ours.size()) << model.definition.name;
    for (std::size_t i = 0; i < ours.size(); ++i) {
        ASSERT_EQ(listed[i].second, ours[i].second) << model.definition.name << " #" << i;
        if (model.numeric) {
            // The listing gives numbers as decimal text, so values are compared with a small
            // tolerance and not byte by byte.
            EXPECT_DOUBLE_EQ(std::stod(listed[i].first), decodeNumericKey(ours[i].first));
        } else {
            const std::string& key = ours[i].first;
            // The listing drops trailing blanks, so ours are cut too. For an all-blank key
            // find_last_not_of gives npos, and npos + 1 wraps to 0, which leaves the empty string.
            EXPECT_EQ(listed[i].first, key.substr(0, key.find_last_not_of(' ') + 1))
                << model.definition.name << " #" << i;
        }
    }
}

// Gives each test its own folder, models and random generator. A test may replace models, and
// expectMatchesModel then checks the new ones.
class CdxFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Process number and test name keep parallel runs apart. A parameterised name holds a
        // slash, as in FindsTheFirstKeyInTagOrder/0, and becomes a nested folder, hence
        // create_directories.
        folder = fs::temp_directory_path() /
                 fmt::format("cdx_file_test_{}_{}", ::getpid(),
                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        path = folder / "SICTEREG.CDX";
    }
    void TearDown() override { fs::remove_all(folder); }

    Row randomRow() {
        // The accented letters are single Windows-1252 bytes. A hex escape swallows all hex digits
        // after it, so a word with a letter from a to f right after the escape would need its
        // literal split. The empty word gives names with leading, trailing or doubled blanks.
        static const char* words[] = {"jo\xE3o",      "MARIA",  "transportes",
                                      "S\xC3O PAULO", "a\xE7o", "Log\xEDstica",
                                      "LTDA",         "",       "ze"};
        // Both ends are included, which matches the nine words; the bounds must follow if words
        // are added or removed.
        std::uniform_int_distribution<int> pick(0, 8);
        Row row;
        row.codigo = std::uniform_int_distribution<int>(1, 3000)(random);
        row.serie = fmt::format("{:03}", std::uniform_int_distribution<int>(1, 3)(random));
        // Three long words exceed the field: "transportes" three times with two blanks is 35
        // bytes, of which the record and the key keep 30.
        row.nome =
            fmt::format("{} {} {}", words[pick(random)], words[pick(random)], words[pick(random)]);
        // Dividing a whole number of hundredths gives the same double as reading the two-decimal
        // text back, so the model's encoded key can be compared byte for byte with the engine's.
        row.valor = std::uniform_int_distribution<int>(-999999, 9999999)(random) / 100.0;
        // About one date in nine is blank. The others have years 2019 to 2025, months 1 to 9 and
        // days 1, 4 and so on up to 25, so each is a real date.
        row.data = pick(random) == 0 ? "        "
                                     : fmt::format("{:04}{:02}{:02}", 2019 + pick(random) % 7,
                                                   1 + pick(random), 1 + pick(random) * 3);
        row.status = " AC"[pick(random) % 3];
        return row;
    }

    // Compares each tag with the model in both directions, then lets the index check its own
    // structure. A failed assertion leaves only this helper, and the calling test goes on.
    void expectMatchesModel(const CdxFile& file, const std::vector<Row>& rows) {
        for (const TagModel& model : models) {
            const Entries expected = expectedEntries(model, rows);
            ASSERT_EQ(scan(file, model.definition.name), expected) << model.definition.name;
            ASSERT_EQ(scan(file, model.definition.name, true), expected) << model.definition.name;
        }
        const std::vector<std::string> problems = file.verify();
        // The message is evaluated only on failure, when the list is not empty, so front is valid.
        ASSERT_TRUE(problems.empty()) << problems.front();
    }

    // The fixed seed makes a failure repeatable with the same build. The distributions are defined
    // by the standard library in use, so another one may draw other rows.
    std::mt19937 random{20261214};
    std::vector<TagModel> models = tagModels();
    fs::path folder;
    fs::path path;
};

// Covers the bulk build from existing records. With 4000 rows and codes from 1 to 3000, repeated
// codes are certain, so the order by record number within equal codes is tested too.
TEST_F(CdxFileTest, BuildsTagsThatTheIndependentReaderListsAsWeScanThem) {
    std::vector<Row> rows;
    for (int i = 0; i < 4000; ++i) {
        rows.push_back(randomRow());
    }
    RowSource source(rows);
    CdxFile::create(path, kFields, definitions(models), source.source());

    CdxFile file(path, kFields, CdxFile::Access::ReadOnly);
    ASSERT_EQ(file.tags().size(), models.size());
    for (const TagModel& model : models) {
        const CdxTag* tag = file.findTag(model.definition.name);
        ASSERT_NE(tag, nullptr) << model.definition.name;
        EXPECT_EQ(tag->keyExpression, model.definition.keyExpression);
        EXPECT_EQ(tag->forExpression, model.definition.forExpression);
        EXPECT_EQ(tag->descending, model.definition.descending);
        EXPECT_TRUE(tag->unsupported.empty()) << tag->unsupported;
    }
    expectMatchesModel(file, rows);
    for (const TagModel& model : models) {
        expectIndexDumpAgrees(path, model, scan(file, model.definition.name));
    }
}

TEST_F(CdxFileTest, RandomAppendsEditsAndDeletesKeepEveryTagEqualToTheModel) {
    std::vector<Row> rows;
    // With no rows the source returns null at once, so the tags start empty and all their entries
    // come from the single-record calls below.
    RowSource empty(rows);
    CdxFile::create(path, kFields, definitions(models), empty.source());
    CdxFile file(path, kFields, CdxFile::Access::ReadWrite);

    // Record numbers start at 1, so the row at index 0 is record 1.
    auto view = [](const std::vector<std::uint8_t>& bytes, std::size_t index) {
        return RecordView{&kFields, bytes, static_cast<std::uint32_t>(index + 1),
                          platform::CodePage::Windows1252};
    };
    // Takes the old bytes before the row is overwritten, because recordChanged needs both versions
    // to find which keys to remove and insert. The model and the index change together here.
    auto edit = [&](std::size_t index, const Row& changed) {
        const auto before = rows[index].bytes();
        const auto after = changed.bytes();
        rows[index] = changed;
        file.recordChanged(view(before, index), view(after, index));
    };
    // Values 0 to 49 append, 50 to 84 change one field and 85 to 99 switch the deletion flag. An
    // empty table can only append, which also keeps the choice of an index below from getting an
    // empty range.
    std::uniform_int_distribution<int> operation(0, 99);
    for (int batch = 0; batch < 12; ++batch) {
        for (int i = 0; i < 400; ++i) {
            const int op = operation(random);
            if (rows.empty() || op < 50) {
                rows.push_back(randomRow());
                const auto bytes = rows.back().bytes();
                file.recordAppended(view(bytes, rows.size() - 1));
                continue;
            }
            const std::size_t index =
                std::uniform_int_distribution<std::size_t>(0, rows.size() - 1)(random);
            Row changed = rows[index];
            if (op < 85) {
                const Row other = randomRow();
                // Only one field changes at a time, so the tags that do not read it must stay as
                // they are: a new valor concerns VALOR and DVALOR alone. For example op 50 gives
                // 50 % 6 = 2, the name. The new value may happen to equal the old one.
                switch (op % 6) {
                    case 0:
                        changed.codigo = other.codigo;
                        break;
                    case 1:
                        changed.serie = other.serie;
                        break;
                    case 2:
                        changed.nome = other.nome;
                        break;
                    case 3:
                        changed.valor = other.valor;
                        break;
                    case 4:
                        changed.data = other.data;
                        break;
                    default:
                        changed.status = other.status;
                        break;
                }
            } else {
                // A deleted row can come back this way, which for ATIVOS means leaving and
                // entering the tag again, unless its status is 'C'.
                changed.deleted = !changed.deleted;
            }
            edit(index, changed);
        }
        // Checking after each 400 operations narrows a failure down to one batch.
        expectMatchesModel(file, rows);
    }

    // Move a whole key range away: emptied leaves are freed, and the file then grows only
    // once no freed node is left.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Codes 1 to 1500 become 5001 to 6500, above the 3000 that randomRow can give, so the low
        // end of the code-based tags is emptied.
        if (rows[i].codigo <= 1500) {
            Row changed = rows[i];
            changed.codigo += 5000;
            edit(i, changed);
        }
    }
    expectMatchesModel(file, rows);
    // Walks the list of freed nodes in the file: bytes 4 to 7 of the file hold the first one, and
    // the first four bytes of each freed node hold the next. The limit of 100000 ends the walk if
    // the list is circular.
    auto freeNodes = [&] {
        std::ifstream in(path, std::ios::binary);
        std::size_t count = 0;
        std::uint8_t pointer[4];
        in.seekg(4);
        in.read(reinterpret_cast<char*>(pointer), 4);
        for (std::uint32_t at = cdx::readLittle32(pointer); at != cdx::kNoPage && count < 100000;
             ++count) {
            in.seekg(at);
            in.read(reinterpret_cast<char*>(pointer), 4);
            at = cdx::readLittle32(pointer);
        }
        return count;
    };
    // Makes sure the loop below really has freed nodes to reuse; without them its check would
    // prove nothing.
    ASSERT_GT(freeNodes(), 10u);
    for (int i = 0; i < 3000; ++i) {
        const std::size_t freeBefore = freeNodes();
        const auto sizeBefore = fs::file_size(path);
        rows.push_back(randomRow());
        // Puts the new row back into the emptied range: i = 0 gives code 1, i = 1499 gives 1500
        // and i = 1500 gives 1 again.
        rows.back().codigo = 1 + i % 1500;
        const auto bytes = rows.back().bytes();
        file.recordAppended(view(bytes, rows.size() - 1));
        // An append may make the file longer only if the list of freed nodes was empty just before
        // it.
        if (fs::file_size(path) > sizeBefore) {
            ASSERT_EQ(freeBefore, 0u) << "grew with freed nodes to spare";
        }
    }
    expectMatchesModel(file, rows);
    EXPECT_EQ(fs::file_size(path) % cdx::kPageSize, 0u);
    for (const TagModel& model : models) {
        expectIndexDumpAgrees(path, model, scan(file, model.definition.name));
    }
}

TEST_F(CdxFileTest, WidestKeysGrowAndShrinkDeepTreesSoundly) {
    // 240-byte keys leave two entries per interior node: every insert and delete reshapes
    // several levels, the root included.
    std::string eightNames = "NOME";
    // Joins the 30-byte field eight times, giving the 240-byte key asserted below.
    for (int i = 1; i < 8; ++i) {
        eightNames += "+NOME";
    }
    // Replaces the fixture's six models, so creation and comparison in this test deal with this
    // tag alone.
    models = {{{"LARGA", eightNames, "", false, false}, false, [](const Row& r) {
                   std::string name = (r.nome + std::string(30, ' ')).substr(0, 30);
                   std::string key;
                   for (int i = 0; i < 8; ++i) {
                       key += name;
                   }
                   return key;
               }}};
    std::vector<Row> rows;
    RowSource empty(rows);
    CdxFile::create(path, kFields, definitions(models), empty.source());
    CdxFile file(path, kFields, CdxFile::Access::ReadWrite);
    ASSERT_EQ(file.findTag("LARGA")->keyLength, 240u);
    for (int batch = 0; batch < 4; ++batch) {
        for (int i = 0; i < 120; ++i) {
            // Appends until there are 50 rows, then about two times in three; the rest are edits.
            // The index is worked out before push_back, so for an append it is the position the
            // new row will take.
            const bool append = rows.size() < 50 || random() % 3 != 0;
            const std::size_t index = append ? rows.size() : random() % rows.size();
            if (append) {
                rows.push_back(randomRow());
                // The number makes most names differ, unless the words already fill the 30 bytes
                // and it is cut off.
                rows.back().nome += fmt::format(" {}", random() % 1000);
            }
            // Must be taken before the name changes, as recordChanged needs the old key. An append
            // does not use it.
            const auto before = rows[index].bytes();
            if (!append) {
                // Even batches draw new names. Odd batches blank them, which piles up equal keys
                // that only the record number tells apart.
                rows[index].nome = batch % 2 == 0 ? randomRow().nome : "";
            }
            const auto after = rows[index].bytes();
            const RecordView afterView{&kFields, after, static_cast<std::uint32_t>(index + 1),
                                       platform::CodePage::Windows1252};
            if (append) {
                file.recordAppended(afterView);
            } else {
                file.recordChanged(
                    RecordView{&kFields, before, static_cast<std::uint32_t>(index + 1),
                               platform::CodePage::Windows1252},
                    afterView);
            }
        }
        expectMatchesModel(file, rows);
    }
    expectIndexDumpAgrees(path, models.front(), scan(file, "LARGA"));
}

// OBS is read by none of the tags, so the old and new keys are equal and nothing may be written.
TEST_F(CdxFileTest, AnEditThatChangesNoKeyLeavesTheFileAlone) {
    std::vector<Row> rows;
    for (int i = 0; i < 300; ++i) {
        rows.push_back(randomRow());
    }
    RowSource source(rows);
    CdxFile::create(path, kFields, definitions(models), source.source());
    CdxFile file(path, kFields, CdxFile::Access::ReadWrite);
    auto contents = [&] {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Taken after the read-write open, so the comparison measures the edit alone.
    const std::string original = contents();
    Row changed = rows[10];
    // The text has 21 characters and the field 20, so the last one is cut; the record still
    // differs from the blank original.
    changed.obs = "so a observacao mudou";
    const auto before = rows[10].bytes();
    const auto after = changed.bytes();
    file.recordChanged(RecordView{&kFields, before, 11, platform::CodePage::Windows1252},
                       RecordView{&kFields, after, 11, platform::CodePage::Windows1252});
    EXPECT_EQ(contents(), original);
}

// With Near, found can be false while record is set: the key is missing and the cursor stands on
// the next entry in tag order.
struct SeekCase {
    const char* tag;
    std::string key;
    SeekMode mode;
    bool found;
    std::optional<std::uint32_t> record;  // nullopt: past the end
};

class CdxSeekTest : public CdxFileTest, public ::testing::WithParamInterface<SeekCase> {};

TEST_P(CdxSeekTest, FindsTheFirstKeyInTagOrder) {
    // Records 1-4: 10/001 -5, 20/002 7.5, 20/001 7.5, 30/002 100 (code/series value).
    std::vector<Row> rows(4);
    const int codes[] = {10, 20, 20, 30};
    const double values[] = {-5, 7.5, 7.5, 100};
    // Series alternate 001, 002, 001, 002, so in SIREGCTE record 3 (20/001) comes before record 2
    // (20/002), which tells key order from record order.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].codigo = codes[i];
        rows[i].serie = i % 2 == 0 ? "001" : "002";
        rows[i].valor = values[i];
        rows[i].data = "20240101";
    }
    RowSource source(rows);
    CdxFile::create(path, kFields, definitions(models), source.source());
    CdxFile file(path, kFields, CdxFile::Access::ReadOnly);

    const SeekCase& c = GetParam();
    CdxCursor cursor = file.cursor(c.tag);
    EXPECT_EQ(cursor.seek(c.key, c.mode), c.found);
    // Asserted first because the record number is read only from a valid cursor.
    ASSERT_EQ(cursor.valid(), c.record.has_value());
    if (c.record) {
        EXPECT_EQ(cursor.recordNumber(), *c.record);
    }
}

// A shorter key matches as a prefix: "000000020" finds record 3, whose key is 000000020001. A key
// longer than the tag's 12 bytes still finds record 4, and tag names ignore case. DVALOR runs 100,
// 7.5 (record 3), 7.5 (record 2), -5. Near 50 therefore stops at record 3, near 1000 at record 4,
// and near -6 is past the end. An exact seek that misses leaves the cursor invalid.
INSTANTIATE_TEST_SUITE_P(
    Table, CdxSeekTest,
    ::testing::Values(SeekCase{"SIREGCTE", "000000020", SeekMode::Exact, true, 3},
                      SeekCase{"SIREGCTE", "000000020001", SeekMode::Exact, true, 3},
                      SeekCase{"SIREGCTE", "000000020002", SeekMode::Exact, true, 2},
                      SeekCase{"SIREGCTE", "000000015", SeekMode::Exact, false, std::nullopt},
                      SeekCase{"SIREGCTE", "000000015", SeekMode::Near, false, 3},
                      SeekCase{"SIREGCTE", "000000031", SeekMode::Near, false, std::nullopt},
                      SeekCase{"siregcte", "0000000300020000", SeekMode::Exact, true, 4},
                      SeekCase{"VALOR", encodeNumericKey(7.5), SeekMode::Exact, true, 2},
                      SeekCase{"VALOR", encodeNumericKey(0), SeekMode::Near, false, 2},
                      SeekCase{"DVALOR", encodeNumericKey(7.5), SeekMode::Exact, true, 3},
                      SeekCase{"DVALOR", encodeNumericKey(50), SeekMode::Near, false, 3},
                      SeekCase{"DVALOR", encodeNumericKey(1000), SeekMode::Near, false, 4},
                      SeekCase{"DVALOR", encodeNumericKey(-6), SeekMode::Near, false, std::nullopt},
                      SeekCase{"DATACOD", "20240101000000030", SeekMode::Exact, true, 4}));

// The value 3 occurs in records 1 and 4. Record 4 comes first, since a descending tag reverses the
// record numbers of equal keys as well.
TEST_F(CdxFileTest, DescendingTagsRunFromTheGreatestKey) {
    std::vector<Row> rows(5);
    const double values[] = {3, -1, 250.5, 3, 0};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].valor = values[i];
    }
    RowSource source(rows);
    CdxFile::create(path, kFields, definitions(models), source.source());
    CdxFile file(path, kFields, CdxFile::Access::ReadOnly);
    std::vector<std::pair<double, std::uint32_t>> order;
    for (const auto& [key, record] : scan(file, "DVALOR")) {
        order.emplace_back(decodeNumericKey(key), record);
    }
    const std::vector<std::pair<double, std::uint32_t>> expected = {
        {250.5, 3}, {3, 4}, {3, 1}, {0, 5}, {-1, 2}};
    EXPECT_EQ(order, expected);
}

// Codes 7, 5, 7, 5 leave two entries: code 5 from record 2 and code 7 from record 1.
TEST_F(CdxFileTest, UniqueTagsKeepTheFirstRecordOfEachKey) {
    std::vector<Row> rows(4);
    const int codes[] = {7, 5, 7, 5};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].codigo = codes[i];
    }
    RowSource source(rows);
    CdxFile::create(path, kFields, {{"UNICO", "CODIGO_CTE", "", false, true}}, source.source());
    CdxFile file(path, kFields, CdxFile::Access::ReadWrite);
    EXPECT_TRUE(file.findTag("UNICO")->unique);
    const Entries expected = {{"000000005", 2}, {"000000007", 1}};
    EXPECT_EQ(scan(file, "UNICO"), expected);

    // Code 5 is already held by record 2, so appending record 5 must succeed and leave the tag
    // unchanged.
    Row row;
    row.codigo = 5;
    const auto bytes = row.bytes();
    file.recordAppended(RecordView{&kFields, bytes, 5, platform::CodePage::Windows1252});
    EXPECT_EQ(scan(file, "UNICO"), expected);
}

TEST_F(CdxFileTest, AnExpressionTheEngineCannotComputeBlocksWritesButNotReads) {
    std::vector<Row> rows(3);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Codes run 3, 2, 1, so key order is the reverse of record order in the scan below.
        rows[i].codigo = static_cast<int>(3 - i);
        rows[i].nome = "x";
    }
    RowSource source(rows);
    CdxFile::create(path, kFields, definitions(models), source.source());
    {
        // The host may use functions we do not evaluate: rename UPPER to another function.
        std::fstream io(path, std::ios::in | std::ios::out | std::ios::binary);
        std::string bytes(std::istreambuf_iterator<char>(io), {});
        const auto at = bytes.find("UPPER(NOME)");
        ASSERT_NE(at, std::string::npos);
        // The replacement has the same 11 bytes as the original, so nothing else in the file
        // moves. Seeking is also required when a file stream goes from reading to writing. The end
        // of the scope closes the stream, so the change is in the file before the index is opened.
        io.seekp(static_cast<std::streamoff>(at));
        io.write("PROPE(NOME)", 11);
    }
    CdxFile file(path, kFields, CdxFile::Access::ReadWrite);
    EXPECT_FALSE(file.findTag("NOME")->unsupported.empty());
    // The message must name both the tag and the file, so that a user can tell which index blocks
    // the write.
    try {
        file.checkWritable();
        FAIL() << "writes allowed";
    } catch (const db::Error& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find("NOME"), std::string::npos) << message;
        EXPECT_NE(message.find(path.string()), std::string::npos) << message;
    }
    const auto sizeBefore = fs::file_size(path);
    Row row;
    const auto bytes = row.bytes();
    // SIREGCTE could take record 4 by itself. The scan below finds only the three old entries, so
    // the refusal must come before any tag is touched.
    EXPECT_THROW(
        file.recordAppended(RecordView{&kFields, bytes, 4, platform::CodePage::Windows1252}),
        db::Error);
    EXPECT_EQ(fs::file_size(path), sizeBefore);
    // The series is empty, so each key is the 9-digit code followed by three blanks.
    const Entries expected = {{"000000001   ", 3}, {"000000002   ", 2}, {"000000003   ", 1}};
    EXPECT_EQ(scan(file, "SIREGCTE"), expected);
    // Reading works because a scan uses the stored keys and does not need to compute the
    // expression.
    EXPECT_EQ(scan(file, "NOME").size(), 3u);
}

TEST_F(CdxFileTest, RefusesKeysLongerThanTheNodesHold) {
    std::vector<FieldDescriptor> fields = kFields;
    // Starts at offset 84, right after OBS (64 + 20), and is wide enough for LEFT to cut both 241
    // and 240 bytes from it.
    fields.push_back({"EMAIL", FieldType::Character, 84, 600, 0, 0});
    std::vector<Row> rows;
    // There are no rows, so the refusal has to come from the length of the expression and not from
    // a record.
    RowSource source(rows);
    try {
        CdxFile::create(path, fields, {{"EMAIL", "LEFT(EMAIL,241)", "", false, false}},
                        source.source());
        FAIL() << "a 241-byte key was accepted";
    } catch (const db::Error& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find("240"), std::string::npos) << message;
        EXPECT_NE(message.find("EMAIL"), std::string::npos) << message;
        EXPECT_NE(message.find(path.string()), std::string::npos) << message;
    }
    // A refused creation must leave no file behind.
    EXPECT_FALSE(fs::exists(path));
    // The same source serves twice because it has no rows and gives null on each call. One byte
    // less is the longest key accepted.
    CdxFile::create(path, fields, {{"EMAIL", "LEFT(EMAIL,240)", "", false, false}},
                    source.source());
    EXPECT_EQ(CdxFile(path, fields, CdxFile::Access::ReadOnly).tags().at(0).keyLength, 240u);
}

}  // namespace
}  // namespace db::dbf
