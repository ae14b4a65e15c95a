// The status request text and reading the authority's status answer.
#include "cte/sefaz/servico_status.h"

#include <gtest/gtest.h>

#include "cte/sefaz/schema_validation.h"
#include "sefaz_test_support.h"

namespace cte::sefaz {
namespace {

// Pins the status request to its exact text and passes it through two schema checks, ValidarXml
// and validaComXmllint. For the answer, each CasoStatus is written into a complete
// retConsStatServCte text, LerRetConsStatServ reads it into a RetConsStatServ, and the message,
// the wait and the printed summary are all derived from that one struct. The last test gives the
// reader text it must refuse.
TEST(ConsStatServ, TextoExatoEValidoNoSchema) {
    const std::string pedido = GerarConsStatServ(model::TipoAmbiente::taHomologacao, "3.00");
    EXPECT_EQ(pedido,
              "<consStatServCte xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"3.00\">"
              "<tpAmb>2</tpAmb><xServ>STATUS</xServ></consStatServCte>");
    std::string mensagem;
    EXPECT_TRUE(ValidarXml(
        pedido, (sefaz_testing::pastaSchemas() / "consStatServCTe_v3.00.xsd").string(), mensagem))
        << mensagem;
    EXPECT_TRUE(sefaz_testing::validaComXmllint(pedido, "consStatServCTe_v3.00.xsd"));
}

struct CasoStatus {
    const char* nome;
    const char* xObs;  // "" leaves the element out
    int tMed;
    bool ajustar;
    int esperaEsperada;  // ms, starting from 700
    const char* mensagem;
};

class RetConsStatServTest : public ::testing::TestWithParam<CasoStatus> {};

TEST_P(RetConsStatServTest, CamposMensagemEEspera) {
    const CasoStatus& caso = GetParam();
    // An empty xObs drops the whole element, so the first case covers an answer without the tag
    // and not one with an empty tag.
    const std::string xObs = *caso.xObs ? std::string("<xObs>") + caso.xObs + "</xObs>" : "";
    const std::string resposta =
        "<retConsStatServCte versao=\"3.00\" xmlns=\"http://www.portalfiscal.inf.br/cte\">"
        "<tpAmb>2</tpAmb><verAplic>SP-CTe-1</verAplic><cStat>107</cStat>"
        "<xMotivo>Servico em Operacao</xMotivo><cUF>35</cUF>"
        "<dhRecbto>2026-12-14T10:20:30-03:00</dhRecbto><tMed>" +
        std::to_string(caso.tMed) + "</tMed>" + xObs + "</retConsStatServCte>";
    RetConsStatServ retorno;
    // ASSERT stops the test here, because the checks below say nothing useful about a struct that
    // was not filled.
    ASSERT_TRUE(LerRetConsStatServ(resposta, retorno));
    EXPECT_EQ(retorno.cStat, 107);
    EXPECT_EQ(retorno.cUF, 35);
    // The message is xMotivo, a line break, then xObs. Without xObs the line break stays at the
    // end.
    EXPECT_EQ(MensagemStatus(retorno), caso.mensagem);
    // tMed counts seconds and the wait counts milliseconds: with ajustar on, 3 becomes 3000 and
    // replaces the 700 passed in; with it off, 700 comes back unchanged.
    EXPECT_EQ(AguardarConsultaRetAjustado(retorno, caso.ajustar, 700), caso.esperaEsperada);
    // The summary turns cUF 35 into SP and writes the date day first without its offset. The
    // answer has no return time, yet the Retorno line is still printed, empty.
    EXPECT_EQ(ResumoStatus(retorno),
              "Versão Layout: 3.00 \r\nAmbiente: 2\r\nVersão Aplicativo: SP-CTe-1 \r\n"
              "Status Código: 107\r\nStatus Descrição: Servico em Operacao\r\nUF: SP\r\n"
              "Recebimento: 14/12/2026 10:20:30\r\nTempo Médio: " +
                  std::to_string(caso.tMed) + "\r\nRetorno: \r\nObservação: " + caso.xObs + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Casos, RetConsStatServTest,
    ::testing::Values(CasoStatus{"TMedAjustaEspera", "", 3, true, 3000, "Servico em Operacao\r\n"},
                      CasoStatus{"SemAjusteFicaComoEstava", "Manutencao 22h", 3, false, 700,
                                 "Servico em Operacao\r\nManutencao 22h"}),
    [](const auto& caso) { return std::string(caso.param.nome); });

TEST(RetConsStatServ, SemElementoRaizNaoLe) {
    RetConsStatServ retorno;
    EXPECT_FALSE(LerRetConsStatServ("<html>erro</html>", retorno));
    // Here the root element is present but dhRecbto holds no date. The reader must report this
    // with false as well, since an exception would fail the test.
    EXPECT_FALSE(LerRetConsStatServ(
        "<retConsStatServCte><dhRecbto>ontem</dhRecbto></retConsStatServCte>", retorno));
}

}  // namespace
}  // namespace cte::sefaz
