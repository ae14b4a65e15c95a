// Ini profiles read as the host's tools do, and written byte-exact without breaking them.
#include "platform/ini_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>

#include "platform/temp_folder.h"

namespace platform {
namespace {

using testing::readBytes;
using testing::TempFolder;
using testing::writeBytes;

// Byte-exact before and after of one write.
struct Golden {
    const char* name;
    std::string before;
    std::string section;
    std::string key;
    std::string value;
    std::string after;
    const char* readBack = nullptr;  // when the value cannot be kept as given
};

const Golden kGolden[] = {
    {"ReplacesInPlace", "[CTE]\r\nSerie=1\r\nAmbiente=2\r\nLog=S\r\n", "CTE", "Ambiente", "1",
     "[CTE]\r\nSerie=1\r\nAmbiente=1\r\nLog=S\r\n"},
    {"KeepsTheFileSpellingOfTheKey", "[cte]\r\n  gravarLogCTe = N \r\n", "CTE", "GRAVARLOGCTE", "S",
     "[cte]\r\ngravarLogCTe=S\r\n"},
    {"OverwritesABlankValue", "[CTE]\r\nNumSerie=123\r\nSerieCertificado=\r\n", "CTE",
     "SerieCertificado", "ABC", "[CTE]\r\nNumSerie=123\r\nSerieCertificado=ABC\r\n"},
    {"AddsKeyAfterLastLineOfItsSection", "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n", "a", "Novo", "3",
     "[A]\r\nx=1\r\nNovo=3\r\n\r\n[B]\r\ny=2\r\n"},
    {"AddsKeyToLastSection", "[A]\r\nx=1\r\n[B]\r\ny=2\r\n", "B", "z", "3",
     "[A]\r\nx=1\r\n[B]\r\ny=2\r\nz=3\r\n"},
    {"AddsSectionAfterABlankLine", "[A]\r\nx=1\r\n", "LOGTEMPO", "Ativo", "N",
     "[A]\r\nx=1\r\n\r\n[LOGTEMPO]\r\nAtivo=N\r\n"},
    {"AddsSectionWithoutDoublingABlankLine", "[A]\r\nx=1\r\n\r\n", "Novo", "k", "v",
     "[A]\r\nx=1\r\n\r\n[Novo]\r\nk=v\r\n"},
    {"CreatesTheFirstSection", "", "Geral", "Serie", "1", "[Geral]\r\nSerie=1\r\n"},
    {"KeepsCommentsAndUnknownLines",
     "; gerado pelo sistema\r\n[A]\r\n# antigo\r\nlinha sem igual\r\n;x=9\r\n  x = 1\r\n", "A", "x",
     "2", "; gerado pelo sistema\r\n[A]\r\n# antigo\r\nlinha sem igual\r\n;x=9\r\nx=2\r\n"},
    {"CommentedKeyIsNotTheKey", "[A]\r\n;x=9\r\n", "A", "x", "1", "[A]\r\n;x=9\r\nx=1\r\n"},
    {"KeepsLineFeeds", "[A]\nx=1\n", "A", "y", "2", "[A]\nx=1\ny=2\n"},
    {"MixedEndingsKeepOldLinesAndAddCrLf", "[A]\nx=1\r\n", "A", "y", "2", "[A]\nx=1\r\ny=2\r\n"},
    {"EndsAnUnterminatedLastLine", "[A]\r\nx=1", "A", "y", "2", "[A]\r\nx=1\r\ny=2\r\n"},
    {"FirstOfDuplicatedSectionsWins", "[A]\r\nx=1\r\n[a]\r\nx=2\r\n", "A", "x", "3",
     "[A]\r\nx=3\r\n[a]\r\nx=2\r\n"},
    {"FirstOfDuplicatedKeysWins", "[A]\r\nx=1\r\nX=2\r\n", "A", "x", "3", "[A]\r\nx=3\r\nX=2\r\n"},
    {"SectionNameIgnoresBlanks", "[ Empresa ]\r\nNome=X\r\n", "empresa", "Nome", "Y",
     "[ Empresa ]\r\nNome=Y\r\n"},
    {"KeepsTheUtf8Bom", "\xEF\xBB\xBF[A]\r\nx=1\r\n", "A", "Cidade", "São Paulo",
     "\xEF\xBB\xBF[A]\r\nx=1\r\nCidade=S\xC3\xA3o Paulo\r\n"},
    {"KeepsUtf8WithoutBom", "[A]\r\nx=a\xC3\xA7\xC3\xA3o\r\n", "A", "y", "é",
     "[A]\r\nx=a\xC3\xA7\xC3\xA3o\r\ny=\xC3\xA9\r\n"},
    {"KeepsWindows1252", "[A]\r\nx=a\xE7\xE3o\r\n", "A", "y", "é€",
     "[A]\r\nx=a\xE7\xE3o\r\ny=\xE9\x80\r\n"},
    {"AsciiFileTakesWindows1252", "[A]\r\nx=1\r\n", "A", "y", "Paraná",
     "[A]\r\nx=1\r\ny=Paran\xE1\r\n"},
    {"KeepsUndefinedWindows1252Bytes", "; \x81\x8D\x9D\r\n[A]\r\nx=\xE9\r\n", "A", "x", "ó",
     "; \x81\x8D\x9D\r\n[A]\r\nx=\xF3\r\n"},
    {"UnicodeOutsideWindows1252BecomesQuestionMark", "[A]\r\nx=\xE9\r\n", "A", "x", "→",
     "[A]\r\nx=?\r\n", "?"},
};

class IniGolden : public ::testing::TestWithParam<Golden> {};

TEST_P(IniGolden, WritesExactly) {
    TempFolder folder;
    const std::string path = folder / "perfil.ini";
    if (!GetParam().before.empty()) {
        writeBytes(path, GetParam().before);
    }
    IniFile ini(path);
    ini.writeString(GetParam().section, GetParam().key, GetParam().value);
    EXPECT_EQ(readBytes(path), GetParam().after);
    const std::string expected = GetParam().readBack ? GetParam().readBack : GetParam().value;
    EXPECT_EQ(IniFile(path).readString(GetParam().section, GetParam().key), expected);
}

INSTANTIATE_TEST_SUITE_P(Profiles, IniGolden, ::testing::ValuesIn(kGolden),
                         [](const auto& test) { return std::string(test.param.name); });

struct ReadCase {
    std::string section;
    std::string key;
    std::string expected;
};

const std::string kReadFixture =
    "Solta=fora de seção\r\n"
    "[cte]\r\n"
    "  AMBIENTE =  2  \r\n"
    "Aspas=\"  com espacos \"\r\n"
    "Simples='abc'\r\n"
    "Misturadas=\"abc'\r\n"
    "Duplas=\"\"a\"\"\r\n"
    "Vazia=\r\n"
    "Igual=a=b\r\n"
    "Nome=S\xE3o Jos\xE9\r\n"
    "ambiente=9\r\n"
    "[CONFIGURA\xC7\xC3O]\r\n"
    "Skin=Azul\r\n";

const ReadCase kReadCases[] = {
    {"CTE", "Ambiente", "2"},
    {" cte ", " ambiente ", "2"},
    {"cte", "Aspas", "  com espacos "},
    {"cte", "Simples", "abc"},
    {"cte", "Misturadas", "\"abc'"},
    {"cte", "Duplas", "\"a\""},
    {"cte", "Vazia", ""},
    {"cte", "Igual", "a=b"},
    {"cte", "Nome", "São José"},
    {"configuração", "skin", "Azul"},
    {"cte", "Solta", "<padrão>"},
    {"cte", "Skin", "<padrão>"},
    {"outra", "Ambiente", "<padrão>"},
};

TEST(IniFileRead, FindsValuesAsTheHostToolsDo) {
    TempFolder folder;
    writeBytes(folder / "perfil.ini", kReadFixture);
    const IniFile ini(folder / "perfil.ini");
    for (const ReadCase& c : kReadCases) {
        EXPECT_EQ(ini.readString(c.section, c.key, "<padrão>"), c.expected)
            << "[" << c.section << "] " << c.key;
        EXPECT_EQ(ini.hasKey(c.section, c.key), c.expected != "<padrão>") << c.key;
    }
}

TEST(IniFileRead, MissingFileReadsAsEmptyAndIsNotCreated) {
    TempFolder folder;
    const IniFile ini(folder / "nao-existe.ini");
    EXPECT_EQ(ini.readString("A", "x", "padrão"), "padrão");
    EXPECT_FALSE(std::filesystem::exists(folder / "nao-existe.ini"));
}

TEST(IniFileRead, FindsTheFileWhateverItsCase) {
    TempFolder folder;
    writeBytes(folder / "QV/veroviri.ini", "[CTE]\r\nSerie=7\r\n");
    IniFile ini(folder / "qv/VeroviRI.ini");
    EXPECT_EQ(ini.readString("CTE", "Serie"), "7");
    ini.writeString("CTE", "Serie", "8");
    EXPECT_EQ(readBytes(folder / "QV/veroviri.ini"), "[CTE]\r\nSerie=8\r\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "QV/VeroviRI.ini"));
}

TEST(IniFileRead, UnreadableFileIsAnErrorNotAnEmptyProfile) {
    TempFolder folder;
    std::filesystem::create_directory(folder / "perfil.ini");
    EXPECT_THROW(IniFile(folder / "perfil.ini"), std::runtime_error);
}

TEST(IniFileWrite, MissingFolderNamesTheFile) {
    TempFolder folder;
    const std::string path = folder / "sem-pasta/perfil.ini";
    IniFile ini(path);
    try {
        ini.writeString("A", "x", "1");
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "Não foi possível gravar o arquivo " + path +
                                                 ": arquivo ou pasta não encontrado");
    }
    EXPECT_EQ(ini.readString("A", "x", "antes"), "antes");
}

TEST(IniFileWrite, KeepsPermissionsAndLeavesNoTemporaryFile) {
    TempFolder folder;
    const std::string path = folder / "perfil.ini";
    writeBytes(path, "[A]\r\nx=1\r\n");
    ::chmod(path.c_str(), 0640);
    IniFile(path).writeString("A", "x", "2");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        ++entries;
    }
    EXPECT_EQ(entries, 1u);
}

TEST(IniFileWrite, WritesThroughASymbolicLink) {
    TempFolder folder;
    writeBytes(folder / "real.ini", "[A]\r\nx=1\r\n");
    std::filesystem::create_symlink(folder / "real.ini", folder / "link.ini");
    IniFile(folder / "link.ini").writeString("A", "x", "2");
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.ini"));
    EXPECT_EQ(readBytes(folder / "real.ini"), "[A]\r\nx=2\r\n");
}

TEST(IniFileWrite, KeepsChangesMadeByAnotherWriter) {
    TempFolder folder;
    const std::string path = folder / "perfil.ini";
    IniFile first(path);
    IniFile second(path);
    first.writeString("A", "x", "1");
    second.writeString("A", "y", "2");
    EXPECT_EQ(readBytes(path), "[A]\r\nx=1\r\ny=2\r\n");
}

struct Rejected {
    std::string section;
    std::string key;
    std::string value;
};

class IniRejects : public ::testing::TestWithParam<Rejected> {};

TEST_P(IniRejects, TextThatWouldChangeTheFileStructure) {
    TempFolder folder;
    const std::string path = folder / "perfil.ini";
    writeBytes(path, "[A]\r\nx=1\r\n");
    IniFile ini(path);
    EXPECT_THROW(ini.writeString(GetParam().section, GetParam().key, GetParam().value),
                 std::runtime_error);
    EXPECT_EQ(readBytes(path), "[A]\r\nx=1\r\n");
}

INSTANTIATE_TEST_SUITE_P(Inputs, IniRejects,
                         ::testing::Values(Rejected{"A", "x", "1\r\n[B]"},
                                           Rejected{"A", "x", "1\nSerie=9"},
                                           Rejected{"A]\r\n[B", "x", "1"},
                                           Rejected{"A", "x=y", "1"}, Rejected{"A", " ", "1"},
                                           Rejected{"A", ";x", "1"}, Rejected{"A", "[x", "1"},
                                           Rejected{"A", "x", "a\xE7\xE3o"}));

}  // namespace
}  // namespace platform
