// cte-tool xml assinar: an ISO-8859-1 file is signed in UTF-8, a broken one never shown whole.
#include "platform/code_page.h"
#include "sefaz_test_support.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace fs = std::filesystem;
using sefaz_testing::certificadoEmpresa;
using sefaz_testing::fixture;
using testing_support::executarPrograma;

const std::string cteTool = std::string(QV_PROGRAM_DIR) + "/cte-tool";

std::string semDeclaracao(const std::string& xml) {
    return xml.substr(xml.find("?>") + 2);
}

testing_support::Saida assinar(const fs::path& arquivo, const fs::path& saida) {
    return executarPrograma(
        cteTool, {"xml", "assinar", arquivo.string(), "--serie", certificadoEmpresa().NumeroSerie,
                  "--pasta-certificados", sefaz_testing::pastaCertificados().string(), "--saida",
                  saida.string()});
}

// The file comes in Latin-1 with its accented emitter name; the signed one is UTF-8, says so,
// keeps the name and verifies.
TEST(CteToolXmlAssinar, ArquivoIso88591ConvertidoAntes) {
    testing_support::PastaTemporaria pasta;
    const std::string utf8 = semDeclaracao(fixture("cte_rodoviario.xml"));
    const fs::path arquivo = pasta.caminho() / "latin1.xml";
    testing_support::gravarArquivo(arquivo,
                                   "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" +
                                       platform::fromUtf8(utf8, platform::CodePage::Windows1252));
    const fs::path saida = pasta.caminho() / "assinado.xml";
    const auto execucao = assinar(arquivo, saida);
    ASSERT_EQ(execucao.status, 0) << execucao.out << execucao.err;
    const std::string assinado = testing_support::lerArquivo(saida);
    EXPECT_TRUE(assinado.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << assinado;
    EXPECT_TRUE(platform::isValidUtf8(assinado));
    EXPECT_NE(assinado.find("<xNome>TRANSPORTES ÁGUIA LTDA</xNome>"), std::string::npos);
    EXPECT_TRUE(sefaz_testing::verificaComXmlsec1(assinado, "infCte"));
}

// A file that is no XML fails with one line naming it: the document is never printed.
TEST(CteToolXmlAssinar, FalhaSemMostrarODocumento) {
    testing_support::PastaTemporaria pasta;
    const std::string cortado = fixture("cte_rodoviario.xml").substr(0, 2000);
    const fs::path arquivo = pasta.caminho() / "cortado.xml";
    testing_support::gravarArquivo(arquivo, cortado);
    const fs::path saida = pasta.caminho() / "assinado.xml";
    const auto execucao = assinar(arquivo, saida);
    EXPECT_NE(execucao.status, 0);
    EXPECT_FALSE(fs::exists(saida));
    const std::string tudo = execucao.out + execucao.err;
    EXPECT_NE(tudo.find("Não foi possível assinar " + arquivo.string()), std::string::npos) << tudo;
    EXPECT_EQ(tudo.find("<infCte"), std::string::npos) << tudo;
}

}  // namespace
