// Raw answers kept as UTF-8 files with a byte order mark, replaced whole, folders made one
// level deep.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "operations/arquivo_texto.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::gravarArquivo;
using testing_support::lerArquivo;
using testing_support::PastaTemporaria;

// The tests write through GravarArquivoTexto into a temporary folder and compare the raw bytes
// read back, so a changed line break or a missing mark shows. The table covers what is written for
// each kind of text. The single tests cover what was on disk before: a file under another case, a
// file that a blank text must leave alone, and missing folders. Written files start with these
// three bytes.
const std::string kBom = "\xEF\xBB\xBF";

struct CasoTexto {
    const char* nome;
    std::string texto;
    std::string esperado;  // bytes of the file; empty: no file
};

class GravarArquivoTextoTest : public ::testing::TestWithParam<CasoTexto> {};

TEST_P(GravarArquivoTextoTest, BytesDoArquivo) {
    const PastaTemporaria pasta;
    // LogCTe does not exist yet, so the call has to create that one level itself before it can
    // write.
    const fs::path arquivo = pasta.caminho() / "LogCTe" / "chave-ret.XML";
    operations::GravarArquivoTexto(GetParam().texto, arquivo.string());
    // An empty expectation means no file at all, which a comparison of contents could not tell
    // from an empty file.
    if (GetParam().esperado.empty()) {
        EXPECT_FALSE(fs::exists(arquivo));
    } else {
        EXPECT_EQ(lerArquivo(arquivo), GetParam().esperado);
    }
}

// Blank text decides only whether a file is written: " \r\n\t " gives none, while "  <a/>  " keeps
// its outer spaces because nothing is trimmed on the way.
INSTANTIATE_TEST_SUITE_P(
    Casos, GravarArquivoTextoTest,
    ::testing::Values(CasoTexto{"QuebrasMantidas",
                                "<retConsReciCTe>\r\n<cStat>104</cStat>\n</retConsReciCTe>",
                                kBom + "<retConsReciCTe>\r\n<cStat>104</cStat>\n</retConsReciCTe>"},
                      CasoTexto{"Acentos",
                                "<xMotivo>Autorizado o uso do CT-e — São Paulo</xMotivo>",
                                kBom + "<xMotivo>Autorizado o uso do CT-e — São Paulo</xMotivo>"},
                      CasoTexto{"BrancosEmVoltaGuardados", "  <a/>  ", kBom + "  <a/>  "},
                      CasoTexto{"Vazio", "", ""}, CasoTexto{"SoBrancos", " \r\n\t ", ""}),
    [](const auto& caso) { return std::string(caso.param.nome); });

TEST(GravarArquivoTexto, SubstituiOArquivoDeOutraExecucaoMesmoComOutraCaixa) {
    const PastaTemporaria pasta;
    // The old content is longer than "nova", so bytes left over from an overwrite in place would
    // show in the comparison.
    gravarArquivo(pasta.caminho() / "LogCTe" / "CHAVE-RET.xml", "resposta antiga e mais longa");
    operations::GravarArquivoTexto("nova", (pasta.caminho() / "LogCTe" / "chave-ret.XML").string());
    EXPECT_EQ(lerArquivo(pasta.caminho() / "LogCTe" / "CHAVE-RET.xml"), kBom + "nova");
    // One entry proves that the existing name was reused and no second file was added as
    // "chave-ret.XML".
    EXPECT_EQ(
        std::distance(fs::directory_iterator(pasta.caminho() / "LogCTe"), fs::directory_iterator()),
        1);
}

TEST(GravarArquivoTexto, TextoEmBrancoNaoApagaOArquivoExistente) {
    const PastaTemporaria pasta;
    gravarArquivo(pasta.caminho() / "a.xml", "guardado");
    operations::GravarArquivoTexto("   ", (pasta.caminho() / "a.xml").string());
    EXPECT_EQ(lerArquivo(pasta.caminho() / "a.xml"), "guardado");
}

TEST(GravarArquivoTexto, SoUmNivelDePastaECriadoEAFalhaNomeiaAPasta) {
    const PastaTemporaria pasta;
    // Both CTe and LogCTe are missing here, one level more than the function creates.
    const fs::path fundo = pasta.caminho() / "CTe" / "LogCTe";
    try {
        operations::GravarArquivoTexto("<a/>", (fundo / "x.xml").string());
        FAIL() << "duas pastas faltando deveriam falhar";
    } catch (const std::runtime_error& falha) {
        EXPECT_NE(std::string(falha.what()).find(fundo.string()), std::string::npos)
            << falha.what();
    }
    // The failure must leave nothing half made: the outer folder is not created either.
    EXPECT_FALSE(fs::exists(pasta.caminho() / "CTe"));
}

}  // namespace
