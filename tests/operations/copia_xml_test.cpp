// The copy of an authorised XML to the DiretorioXML folder: made once, never overwritten.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "operations/copia_xml.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::gravarArquivo;
using testing_support::lerArquivo;
using testing_support::PastaTemporaria;

// A full 44-digit key, from which both the source name and the name of the copy are built.
const std::string kChave = "35261212345678000190570010000001011123456781";

class CopiaXmlTest : public ::testing::Test {
  protected:
    // The source and the empty target folder exist before each test, so a test only removes or
    // adds what its case needs.
    void SetUp() override {
        gravarArquivo(origem(), "<cteProc>autorizado</cteProc>");
        fs::create_directories(destino());
    }
    fs::path origem() const { return pasta_.caminho() / "XML" / (kChave + "-cte.xml"); }
    fs::path destino() const { return pasta_.caminho() / "copias"; }

    PastaTemporaria pasta_;
};

TEST_F(CopiaXmlTest, CopiaComONomeDaChave) {
    // The folder may be configured with or without a trailing slash, and both must lead to the
    // same file.
    for (const std::string& diretorio : {destino().string(), destino().string() + "/"}) {
        // Without emptying the folder, the second round would find the first round's copy and
        // return false.
        fs::remove_all(destino());
        fs::create_directories(destino());
        EXPECT_TRUE(operations::copiarParaDiretorioXML(diretorio, kChave, origem().string()));
        // The copy ends in "-CTE.XML" although the source ends in "-cte.xml".
        EXPECT_EQ(lerArquivo(destino() / (kChave + "-CTE.XML")), "<cteProc>autorizado</cteProc>");
    }
}

TEST_F(CopiaXmlTest, SemDiretorioConfiguradoNadaAcontece) {
    // A setting of blanks alone counts as not configured: the result is false, not an exception.
    EXPECT_FALSE(operations::copiarParaDiretorioXML("  ", kChave, origem().string()));
    EXPECT_TRUE(fs::is_empty(destino()));
}

TEST_F(CopiaXmlTest, CopiaExistenteNaoESobrescrita) {
    // The existing copy has the lower-case ending, so the check for an earlier copy must not
    // depend on case, even where the file system does.
    gravarArquivo(destino() / (kChave + "-cte.xml"), "copia do host");
    EXPECT_FALSE(operations::copiarParaDiretorioXML(destino().string(), kChave, origem().string()));
    EXPECT_EQ(lerArquivo(destino() / (kChave + "-cte.xml")), "copia do host");
    EXPECT_FALSE(fs::exists(destino() / (kChave + "-CTE.XML")));
}

TEST_F(CopiaXmlTest, OrigemAusenteFalhaSemDeixarArquivo) {
    fs::remove(origem());
    EXPECT_THROW(operations::copiarParaDiretorioXML(destino().string(), kChave, origem().string()),
                 std::runtime_error);
    // A failed copy must leave no empty or partial file, which a later call would take for an
    // existing copy.
    EXPECT_TRUE(fs::is_empty(destino()));
}

}  // namespace
