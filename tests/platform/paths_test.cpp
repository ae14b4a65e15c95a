// Host paths on Linux: separators, the drive, and names found whatever their case.
#include "platform/paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "platform/temp_folder.h"

namespace platform {
namespace {

using testing::TempFolder;
using testing::writeBytes;

struct NormalizeCase {
    std::string input;
    std::string expected;
};

class NormalizePath : public ::testing::TestWithParam<NormalizeCase> {};

TEST_P(NormalizePath, FoldsSeparators) {
    EXPECT_EQ(normalizePath(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Paths, NormalizePath,
                         ::testing::Values(NormalizeCase{"\\QV\\FIRMA01\\\\CTe", "/QV/FIRMA01/CTe"},
                                           NormalizeCase{"\\\\QV//FIRMA01/\\CTe\\",
                                                         "/QV/FIRMA01/CTe/"},
                                           NormalizeCase{"FIRMA01\\CTe\\XML", "FIRMA01/CTe/XML"},
                                           NormalizeCase{"/opt/qv//QV\\CTE", "/opt/qv/QV/CTE"},
                                           NormalizeCase{"a b\\c.d", "a b/c.d"},
                                           NormalizeCase{"", ""}, NormalizeCase{"\\", "/"}));

struct UnidadeCase {
    std::string programFolder;
    const char* env;
    std::string expected;
};

class Unidade : public ::testing::TestWithParam<UnidadeCase> {};

TEST_P(Unidade, FromProgramFolderOrEnvironment) {
    EXPECT_EQ(unidadeFor(GetParam().programFolder, GetParam().env), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Folders, Unidade,
                         ::testing::Values(UnidadeCase{"/mnt/c/QV/CTE/", nullptr, "/mnt/c"},
                                           UnidadeCase{"/mnt/c/QV/CTE", nullptr, "/mnt/c"},
                                           UnidadeCase{"/srv/dados/qv/Cte/", nullptr, "/srv/dados"},
                                           UnidadeCase{"/QV/CTE/", nullptr, ""},
                                           UnidadeCase{"/opt/qv/bin/", nullptr, ""},
                                           UnidadeCase{"/opt/QV/CTE2/", nullptr, ""},
                                           UnidadeCase{"/opt/XQV/CTE/", nullptr, ""},
                                           UnidadeCase{"/CTE/", nullptr, ""},
                                           UnidadeCase{"/mnt/c/QV/CTE/", "/dados", "/dados"},
                                           UnidadeCase{"/mnt/c/QV/CTE/", "/dados/", "/dados"},
                                           UnidadeCase{"/mnt/c/QV/CTE/", "", ""},
                                           UnidadeCase{"/mnt/c/QV/CTE/", "/", ""}));

TEST(ProgramFolder, IsTheFolderOfTheRunningExecutable) {
    const std::string expected =
        std::filesystem::canonical(std::string(QV_BINARY_DIR) + "/tests").string() + "/";
    EXPECT_EQ(programFolder(), expected);
}

// A tree the host made with its own spelling of each name.
class ResolvePath : public ::testing::Test {
  protected:
    void SetUp() override {
        writeBytes(root / "QV/Firma01/CTe/XML/35261234-cte.xml", "x");
        writeBytes(root / "QV/Firma01/Configuração/VeroviRI.ini", "x");
        writeBytes(root / "QV/Dados/exato.dbf", "x");
        writeBytes(root / "QV/DADOS/exato.dbf", "x");
    }
    std::string under(const std::string& relative) const { return root / relative; }

    TempFolder root;
};

struct ResolveCase {
    std::string asWritten;
    std::string expected;
};

const ResolveCase kResolveCases[] = {
    {"\\qv\\FIRMA01\\cte\\xml\\35261234-CTE.XML", "QV/Firma01/CTe/XML/35261234-cte.xml"},
    {"QV/Firma01/CTe/XML/35261234-cte.xml", "QV/Firma01/CTe/XML/35261234-cte.xml"},
    // A new file under an existing folder keeps the name the program gives it.
    {"qv/firma01/CTE/xml/Novo-CTe.xml", "QV/Firma01/CTe/XML/Novo-CTe.xml"},
    // Once a folder is missing, the rest stays as written.
    {"qv/FIRMA01/Nova/XML/arquivo.TXT", "QV/Firma01/Nova/XML/arquivo.TXT"},
    {"QV/FIRMA01/CONFIGURAÇÃO/veroviri.INI", "QV/Firma01/Configuração/VeroviRI.ini"},
    // An exact match wins over another spelling of the same name.
    {"QV/DADOS/EXATO.DBF", "QV/DADOS/exato.dbf"},
    {"QV/Dados/exato.dbf", "QV/Dados/exato.dbf"},
    {"qv/firma01/cte/", "QV/Firma01/CTe/"},
};

TEST_F(ResolvePath, MatchesExistingComponentsIgnoringCase) {
    for (const ResolveCase& c : kResolveCases) {
        EXPECT_EQ(resolvePath(under(c.asWritten)).string(), under(c.expected)) << c.asWritten;
    }
}

TEST_F(ResolvePath, RelativePathsStartAtTheCurrentFolder) {
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(root.path());
    const std::string resolved = resolvePath("qv\\firma01\\cte\\XML\\35261234-CTE.xml").string();
    std::filesystem::current_path(previous);
    EXPECT_EQ(resolved, "QV/Firma01/CTe/XML/35261234-cte.xml");
}

TEST_F(ResolvePath, ExistenceChecksIgnoreCase) {
    EXPECT_TRUE(fileExists(under("qv/firma01/cte/xml/35261234-CTE.XML")));
    EXPECT_FALSE(fileExists(under("qv/firma01/cte/xml")));
    EXPECT_TRUE(folderExists(under("QV\\FIRMA01\\CTE\\XML")));
    EXPECT_FALSE(folderExists(under("qv/firma01/cte/xml/35261234-cte.xml")));
    EXPECT_FALSE(fileExists(under("qv/firma02/x.xml")));
}

TEST_F(ResolvePath, CreateFoldersReusesExistingSpellings) {
    createFolders(under("qv\\FIRMA01\\cte\\PDF\\Lote"));
    EXPECT_TRUE(std::filesystem::is_directory(under("QV/Firma01/CTe/PDF/Lote")));
    EXPECT_FALSE(std::filesystem::exists(under("qv")));

    writeBytes(under("QV/arquivo"), "x");
    EXPECT_THROW(createFolders(under("QV/arquivo/sub")), std::runtime_error);
}

}  // namespace
}  // namespace platform
