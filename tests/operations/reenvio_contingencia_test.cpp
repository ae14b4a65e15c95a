// Resending contingency files: XML files in name order, number and series from the key.
#include "operations/reenvio_contingencia.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using operations::conhecimentoDoArquivo;

// Checks how a bill's number and series are read from the key that begins a file name, and which
// files of a folder are picked for resending. The name cases only parse paths, so those files need
// not exist; the folder cases build a real temporary directory.
struct CasoNome {
    const char* nome;
    const char* numero;
    const char* serie;
};

class NomeDoArquivo : public ::testing::TestWithParam<CasoNome> {};

// In the first case the key holds series 001 and then the nine digits 000000123, returned as
// 000123. In the second, 001234567 gives 1234567, so six digits is a minimum width and not a cut.
TEST_P(NomeDoArquivo, NumeroESerieVemDaChave) {
    const auto conhecimento = conhecimentoDoArquivo(fs::path("/x/CTE_CONTIG") / GetParam().nome);
    EXPECT_EQ(conhecimento.NumeroCTe, GetParam().numero);
    EXPECT_EQ(conhecimento.SerieCTe, GetParam().serie);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, NomeDoArquivo,
    ::testing::Values(
        CasoNome{"35261223456789000195570010000001235123456788-cte.xml", "000123", "001"},
        CasoNome{"35261223456789000195579000012345675123456788-cte.xml", "1234567", "900"},
        CasoNome{"35261223456789000195570020000000015123456788.XML", "000001", "002"},
        // An alphanumeric CNPJ's key.
        CasoNome{"35261212ABC34501DE35570010000001235123456788-cte.xml", "000123", "001"}));

// The names fail for different reasons: no key at all, a key of only 34 characters, a letter as
// the last digit, and a letter inside the number. Letters are accepted only in the CNPJ part.
TEST(NomeDoArquivo, SemChaveNomeiaOArquivo) {
    for (const char* nome : {"notas.xml", "3526122345678900019557001000000123-cte.xml",
                             "3526122345678900019557001000000123512345678X-cte.xml",
                             "35261212ABC34501DE355700100000012A5123456788-cte.xml"}) {
        try {
            conhecimentoDoArquivo(fs::path("/pasta") / nome);
            // Reached only when nothing was thrown, so a name accepted by mistake fails the test.
            ADD_FAILURE() << nome;
        } catch (const std::runtime_error& falha) {
            EXPECT_NE(std::string(falha.what()).find(std::string("/pasta/") + nome),
                      std::string::npos)
                << falha.what();
        }
    }
}

TEST(ArquivosContingencia, SoArquivosXmlEmOrdemDeNome) {
    testing_support::PastaTemporaria pasta;
    // Bill 102 is written before 101, so creation order cannot pass for name order, and one
    // extension is in capitals to show that case does not matter.
    for (const char* nome :
         {"35261223456789000195570010000001025123456788-cte.xml",
          "35261223456789000195570010000001015123456788-CTE.XML", "LEIAME", "copia.xml.bak"}) {
        testing_support::gravarArquivo(pasta.caminho() / nome, "<CTe/>");
    }
    // A directory whose name ends in .xml must not be taken for a file.
    fs::create_directory(pasta.caminho() / "antigos.xml");
    const std::vector<fs::path> arquivos = operations::arquivosContingencia(pasta.caminho());
    ASSERT_EQ(arquivos.size(), 2u);
    EXPECT_EQ(arquivos[0].filename(), "35261223456789000195570010000001015123456788-CTE.XML");
    EXPECT_EQ(arquivos[1].filename(), "35261223456789000195570010000001025123456788-cte.xml");
}

// The subfolder is never created; the result must be an empty list and not a filesystem exception.
TEST(ArquivosContingencia, PastaQueNaoExisteNaoTemArquivos) {
    testing_support::PastaTemporaria pasta;
    EXPECT_TRUE(operations::arquivosContingencia(pasta.caminho() / "CTE_CONTIG").empty());
}

}  // namespace
