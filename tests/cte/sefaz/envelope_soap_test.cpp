// The SOAP 1.2 envelope of each service: namespace, action, header, result taken out.
#include "cte/sefaz/envelope_soap.h"
#include "cte/sefaz/configuracoes_cte.h"
#include "cte/sefaz/transporte_soap.h"

#include <gtest/gtest.h>

namespace {

using namespace cte::sefaz;

// Pins the exact text of the SOAP messages sent to the services and the way a result is cut out of
// an answer. One group builds envelopes from a header of namespace, state and version; another
// decides whether the XML declaration is put in front before sending; a third feeds
// SeparaResultado with well-formed and damaged answers. A last test covers the state and retry
// settings. The tests share only this constant header and can run in any order.
const CabecalhoSoap kStatus{"http://www.portalfiscal.inf.br/cte/wsdl/CteStatusServico", 35, "3.00"};

TEST(EnvelopeSoap, servicoEAcaoDoNomeDoServico) {
    // The namespace is a fixed base plus the service name. The action adds the method to it, and
    // the slash between them comes from the caller's argument.
    EXPECT_EQ(NamespaceServico("CteStatusServico"), kStatus.servico);
    EXPECT_EQ(SoapActionServico("CteStatusServico", "/cteStatusServicoCT"),
              "http://www.portalfiscal.inf.br/cte/wsdl/CteStatusServico/cteStatusServicoCT");
}

TEST(EnvelopeSoap, envelopeSoap12SemEspacos) {
    // The whole text is compared, so a space or line break between elements fails the test. The
    // data goes in as XML, not escaped, and there is no declaration at this stage;
    // EnvelopeParaEnvio deals with that.
    EXPECT_EQ(
        MontarEnvelopeSoap(kStatus, "<consStatServCte/>"),
        "<soap12:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
        "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Header><cteCabecMsg "
        "xmlns=\"http://www.portalfiscal.inf.br/cte/wsdl/CteStatusServico\"><cUF>35</cUF>"
        "<versaoDados>3.00</versaoDados></cteCabecMsg></soap12:Header><soap12:Body><cteDadosMsg "
        "xmlns=\"http://www.portalfiscal.inf.br/cte/wsdl/CteStatusServico\"><consStatServCte/>"
        "</cteDadosMsg></soap12:Body></soap12:Envelope>");
}

struct CasoEvento {
    int cUF;
    const char* prefixo;
};

class EnvelopeEventoTest : public testing::TestWithParam<CasoEvento> {};

// The event envelope carries the declaration, and state 51 uses the "soap" prefix.
TEST_P(EnvelopeEventoTest, prefixoPeloEstado) {
    CabecalhoSoap cabecalho{NamespaceServico("CteRecepcaoEvento"), GetParam().cUF, "3.00"};
    // The prefix appears in every SOAP tag and also in the xmlns declaration that binds it. The
    // namespace bound is the same SOAP 1.2 one for both prefixes; only the spelling differs.
    const std::string p = GetParam().prefixo;
    EXPECT_EQ(MontarEnvelopeSoapEvento(cabecalho, "<eventoCTe/>"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><" + p +
                  ":Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                  "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:" +
                  p + "=\"http://www.w3.org/2003/05/soap-envelope\"><" + p +
                  ":Header><cteCabecMsg xmlns=\"http://www.portalfiscal.inf.br/cte/wsdl/"
                  "CteRecepcaoEvento\"><cUF>" +
                  std::to_string(GetParam().cUF) +
                  "</cUF><versaoDados>3.00</versaoDados></cteCabecMsg></" + p + ":Header><" + p +
                  ":Body><cteDadosMsg xmlns=\"http://www.portalfiscal.inf.br/cte/wsdl/"
                  "CteRecepcaoEvento\"><eventoCTe/></cteDadosMsg></" +
                  p + ":Body></" + p + ":Envelope>");
}

// State 50 sits right beside 51 and still gets "soap12", which shows that the exception is for
// exactly one state and not for a range.
INSTANTIATE_TEST_SUITE_P(Estados, EnvelopeEventoTest,
                         testing::Values(CasoEvento{51, "soap"}, CasoEvento{35, "soap12"},
                                         CasoEvento{50, "soap12"}));

// An envelope with its MIME type, and whether the declaration is expected in front of it.
struct CasoEnvio {
    const char* envelope;
    const char* mime;
    bool declaracao;
};

class EnvelopeParaEnvioTest : public testing::TestWithParam<CasoEnvio> {};

TEST_P(EnvelopeParaEnvioTest, declaracaoSoSemAssinaturaEComMimeXml) {
    std::string enviado = EnvelopeParaEnvio(GetParam().envelope, GetParam().mime);
    // The trailing "><s" requires the envelope to follow the declaration directly, with no line
    // break between them. The result is compared with the flag, so one check serves both outcomes.
    EXPECT_EQ(enviado.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?><s"),
              GetParam().declaracao)
        << enviado;
}

// An empty MIME type is treated like the SOAP one and gets the declaration. A Signature inside the
// envelope or a type such as text/plain each suppresses it.
INSTANTIATE_TEST_SUITE_P(Casos, EnvelopeParaEnvioTest,
                         testing::Values(CasoEnvio{"<soap12:Envelope/>", kMimeTypeSoap, true},
                                         CasoEnvio{"<soap12:Envelope/>", "", true},
                                         CasoEnvio{
                                             "<soap12:Envelope><Signature/></soap12:Envelope>",
                                             kMimeTypeSoap, false},
                                         CasoEnvio{"<soap12:Envelope/>", "text/plain", false}));

// The first member becomes the name of the test through the lambda at the end of the list, so it
// must be unique and hold only letters, digits and underscores.
struct CasoResultado {
    const char* caso;
    const char* resposta;
    const char* esperado;
};

class SeparaResultadoTest : public testing::TestWithParam<CasoResultado> {};

TEST_P(SeparaResultadoTest, conteudoDoElemento) {
    EXPECT_EQ(SeparaResultado(GetParam().resposta, "cteStatusServicoCTResult"),
              GetParam().esperado);
}

// The element is found whatever its case, prefix or attributes, but a longer name that merely
// starts the same is passed over. Escaped content is decoded once: "&amp;lt;" ends as "&lt;", not
// as "<", and HTML names such as "&ccedil;" are understood too. With no element the result is
// empty, and with no closing tag it is everything up to the end of the text.
INSTANTIATE_TEST_SUITE_P(
    Respostas, SeparaResultadoTest,
    testing::Values(
        CasoResultado{"com_namespace",
                      "<s:Body><cteStatusServicoCTResult xmlns=\"x\"><ret/></"
                      "cteStatusServicoCTResult></s:Body>",
                      "<ret/>"},
        CasoResultado{"sem_diferenca_de_caixa",
                      "<CTESTATUSSERVICOCTRESULT><ret/></ctestatusservicoctresult>", "<ret/>"},
        CasoResultado{"prefixo_ns2",
                      "<ns2:cteStatusServicoCTResult><ret/></ns2:cteStatusServicoCTResult>",
                      "<ret/>"},
        CasoResultado{"escapado",
                      "<cteStatusServicoCTResult>&lt;ret&gt;Serviço em Opera&ccedil;&atilde;o "
                      "&amp;lt;&lt;/ret&gt;</cteStatusServicoCTResult>",
                      "<ret>Serviço em Operação &lt;</ret>"},
        CasoResultado{"nome_mais_longo_nao_confunde",
                      "<cteStatusServicoCTResultado>x</cteStatusServicoCTResultado>"
                      "<cteStatusServicoCTResult>y</cteStatusServicoCTResult>",
                      "y"},
        CasoResultado{"ausente", "<outro/>", ""},
        CasoResultado{"sem_fechamento", "<cteStatusServicoCTResult><ret", "<ret"}),
    [](const auto& caso) { return std::string(caso.param.caso); });

// An unknown state abbreviation leaves the previous state; pauses below one second read as one.
TEST(ConfiguracoesCTe, ufDesconhecidaIgnoradaEIntervaloMinimo) {
    WebServicesConf ws;
    // Lower case is accepted and stored as "MG" with code 31. Setting "XX" afterwards shows that a
    // wrong value neither clears nor replaces the abbreviation and its code.
    ws.setUF("mg");
    ws.setUF("XX");
    EXPECT_EQ(ws.UF(), "MG");
    EXPECT_EQ(ws.UFCodigo(), 31);
    ws.setIntervaloTentativas(200);
    EXPECT_EQ(ws.IntervaloTentativas(), 1000);
    // A value above the minimum comes back unchanged, so 1000 is a floor and not a fixed interval.
    ws.setIntervaloTentativas(2500);
    EXPECT_EQ(ws.IntervaloTentativas(), 2500);
}

}  // namespace
