// The transport on the roads of a real office: proxies, odd answers, slow servers, chains.
#include "cte/sefaz/certificate_store.h"
#include "cte/sefaz/envelope_soap.h"
#include "cte/sefaz/transporte_curl.h"
#include "sefaz_test_support.h"
#include "servidores_teste.h"
#include "simulador.h"
#include "support/temp_dir.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <thread>

namespace {

using namespace cte::sefaz;
using sefaz_testing::certificadoEmpresa;
using sefaz_testing::ProxyTeste;
using sefaz_testing::ServidorHttpsTeste;

constexpr const char* kConsStatus =
    "<consStatServCte xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"3.00\">"
    "<tpAmb>2</tpAmb><xServ>STATUS</xServ></consStatServCte>";

PedidoSoap pedidoStatus(const std::string& url) {
    PedidoSoap pedido;
    pedido.URL = url;
    pedido.SoapAction = SoapActionServico("CteStatusServico", "/cteStatusServicoCT");
    pedido.Envelope =
        MontarEnvelopeSoap({NamespaceServico("CteStatusServico"), 35, "3.00"}, kConsStatus);
    return pedido;
}

std::shared_ptr<const Certificado> certificadoDaEmpresa() {
    // The static local is loaded on the first call and shared by later ones, and its
    // initialisation is thread-safe. The temporary repository is gone afterwards; the shared
    // pointer keeps the certificate alive.
    static auto carregado = RepositorioCertificados(sefaz_testing::pastaCertificados())
                                .Carregar(certificadoEmpresa().NumeroSerie);
    return carregado;
}

// What the call threw; fails the test when it returned.
ErroTransporte falhaDe(TransporteCurl& transporte, const PedidoSoap& pedido) {
    try {
        transporte.Enviar(pedido);
    } catch (const ErroTransporte& erro) {
        return erro;
    }
    // ADD_FAILURE marks the test failed but does not stop it, and a function that returns a value
    // cannot use FAIL, so an arbitrary error is returned to satisfy the signature.
    ADD_FAILURE() << "sem erro";
    return ErroTransporte(FalhaTransporte::Conexao, 0, 0, "");
}

// Runs each test once per proxy scheme. A call goes from TransporteCurl through a CONNECT tunnel
// of proxy_ to the simulator, which is given the authority of the company's certificate to check
// clients against. Each test sets ProxyPass itself before it builds the transport.
class TransporteProxyTest : public ::testing::TestWithParam<ProxyTeste::Esquema> {
  protected:
    void SetUp() override {
        simulador_ = std::make_unique<simulador::Simulador>(
            simulador::OpcoesSimulador{.pasta = pasta_.caminho() / "sefaz",
                                       .autoridadeClientes = certificadoEmpresa().arquivoAC,
                                       .pastaSchemas = sefaz_testing::pastaSchemas()});
        // The simulator has to exist first, because the path of its authority is read from it;
        // without that authority the client could not verify the server.
        conf_.ArquivoCAs = simulador_->certificado().autoridade.string();
        conf_.TimeOut = 20000;
        conf_.ProxyHost = "127.0.0.1";
        conf_.ProxyPort = std::to_string(proxy_.porta());
        conf_.ProxyUser = "filial";
    }

    // Declared first so that it is destroyed last: the simulator keeps its files in this folder
    // and is gone before the folder is.
    testing_support::PastaTemporaria pasta_;
    // The user must equal ProxyUser in SetUp, and the password the one in the accepting test. Its
    // @ would be taken as the end of the credentials if it were put unescaped into a proxy URL.
    ProxyTeste proxy_{GetParam(), "filial", "s3nh@-do-proxy"};
    std::unique_ptr<simulador::Simulador> simulador_;
    WebServicesConf conf_;
};

// Whatever scheme the proxy asks for, the configured user gets the tunnel and the answer.
TEST_P(TransporteProxyTest, autenticaNoEsquemaQueOProxyPede) {
    conf_.ProxyPass = "s3nh@-do-proxy";
    TransporteCurl transporte(conf_, [] { return certificadoDaEmpresa(); });
    const std::string resposta =
        transporte.Enviar(pedidoStatus(simulador_->url("CTeStatusServico")));
    EXPECT_NE(SeparaResultado(resposta, "cteStatusServicoCTResult").find("<cStat>107</cStat>"),
              std::string::npos);
    EXPECT_EQ(proxy_.tuneisAbertos(), 1);
    EXPECT_GE(proxy_.recusas(), 1);  // it asked first, we answered in its scheme
}

// A refused password is told as the proxy's refusal, without the password.
TEST_P(TransporteProxyTest, senhaRecusadaTemMensagemPropria) {
    conf_.ProxyPass = "senha-errada";
    TransporteCurl transporte(conf_, [] { return certificadoDaEmpresa(); });
    const ErroTransporte erro =
        falhaDe(transporte, pedidoStatus(simulador_->url("CTeStatusServico")));
    EXPECT_EQ(erro.falha(), FalhaTransporte::Proxy);
    EXPECT_EQ(erro.codigoHTTP(), 407);
    const std::string texto = erro.what();
    EXPECT_NE(texto.find("O proxy recusou a conexão"), std::string::npos) << texto;
    EXPECT_NE(texto.find("(HTTP 407)"), std::string::npos) << texto;
    EXPECT_EQ(texto.find("senha-errada"), std::string::npos) << texto;
    // No tunnel means that the request never reached the simulator, so the 407 can only be the
    // proxy's own.
    EXPECT_EQ(proxy_.tuneisAbertos(), 0);
}

INSTANTIATE_TEST_SUITE_P(Esquemas, TransporteProxyTest,
                         ::testing::Values(ProxyTeste::Esquema::Basic, ProxyTeste::Esquema::Digest),
                         [](const auto& caso) {
                             return caso.param == ProxyTeste::Esquema::Basic ? "Basic" : "Digest";
                         });

struct CasoResposta {
    const char* caso;
    ServidorHttpsTeste::Atender atender;
    // Called without a check for emptiness, so a case that changes nothing passes semAjuste; an
    // empty std::function would throw std::bad_function_call.
    std::function<void(WebServicesConf&)> ajustar;
    FalhaTransporte falha;
    const char* mensagem;  // regular expression matched against the cause, after the URL line
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CasoResposta. Without it a failure would print the bytes of the struct instead of the case name.
void PrintTo(const CasoResposta& caso, std::ostream* saida) {
    *saida << caso.caso;
}

class TransporteRespostaTest : public ::testing::TestWithParam<CasoResposta> {};

const char* kPaginaProxy =
    "<html><head><title>Acesso negado</title></head><body><h1>Bloqueado pelo firewall"
    "</h1><p>Contate o administrador da rede.</p></body></html>";

// Answers no authority gives are reported as what they are, with the status and their start.
TEST_P(TransporteRespostaTest, respostaEstranhaDizOQueVeio) {
    testing_support::PastaTemporaria pasta;
    ServidorHttpsTeste servidor(pasta.caminho(), GetParam().atender);
    WebServicesConf conf;
    conf.ArquivoCAs = servidor.autoridade().string();
    conf.TimeOut = 20000;
    // Runs after the common settings so that a case can override them, as the dripping one does
    // with TimeOut.
    GetParam().ajustar(conf);
    TransporteCurl transporte(conf, [] { return certificadoDaEmpresa(); });
    const auto inicio = std::chrono::steady_clock::now();
    const ErroTransporte erro = falhaDe(transporte, pedidoStatus(servidor.url()));
    // The 15 s bound lies below the common 20 s TimeOut, so a case that ended only by running into
    // that limit would fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(15));
    EXPECT_EQ(erro.falha(), GetParam().falha);
    const std::string texto = erro.what();
    // 21 is the length of the text searched for: 3 for /H/, 16 for CTeStatusServico and 2 for the
    // line break. If the path changes, the number must follow.
    const std::string causa = texto.substr(texto.find("/H/CTeStatusServico\r\n") + 21);
    // regex_match needs the whole cause to fit, and the dot does not match line breaks, so the
    // patterns spell out \r\n and a trailing .* covers only the rest of one line.
    EXPECT_TRUE(std::regex_match(causa, std::regex(GetParam().mensagem))) << texto;
}

const auto semAjuste = [](WebServicesConf&) {};

INSTANTIATE_TEST_SUITE_P(
    Respostas, TransporteRespostaTest,
    ::testing::Values(
        CasoResposta{"pagina_html_com_200",
                     [](const httplib::Request&, httplib::Response& res) {
                         res.set_content(kPaginaProxy, "text/html");
                     },
                     semAjuste, FalhaTransporte::RespostaIlegivel,
                     "A resposta do servidor não pôde ser lida \\(HTTP 200\\): não é um envelope "
                     "SOAP\\.\r\nInício da resposta: <html><head><title>Acesso negado.*"},
        CasoResposta{"pagina_html_com_502",
                     [](const httplib::Request&, httplib::Response& res) {
                         // The same page as in the case before, but the status outranks the
                         // content: the failure is HTTP and not RespostaIlegivel.
                         res.status = 502;
                         res.set_content(kPaginaProxy, "text/html");
                     },
                     semAjuste, FalhaTransporte::HTTP,
                     "O servidor respondeu com o status HTTP 502\\.\r\nInício da resposta: "
                     "<html><head><title>Acesso negado.*"},
        CasoResposta{"corpo_vazio",
                     [](const httplib::Request&, httplib::Response& res) {
                         res.set_content("", "application/soap+xml");
                     },
                     semAjuste, FalhaTransporte::RespostaIlegivel,
                     "A resposta do servidor não pôde ser lida \\(HTTP 200\\): a resposta veio "
                     "vazia\\.\r\nInício da resposta: \\(vazia\\)"},
        CasoResposta{"maior_que_o_limite",
                     [](const httplib::Request&, httplib::Response& res) {
                         // set_content declares the length, here 65536 against a limit of 4096.
                         // The message shows an empty start, so the answer is refused before any
                         // of the body is kept.
                         res.set_content(std::string(64 * 1024, 'x'), "application/soap+xml");
                     },
                     [](WebServicesConf& c) { c.TamanhoMaximoResposta = 4096; },
                     FalhaTransporte::RespostaIlegivel,
                     "A resposta do servidor não pôde ser lida \\(HTTP 200\\): a resposta passa "
                     "do limite de 4096 bytes\\.\r\nInício da resposta: \\(vazia\\)"},
        CasoResposta{"maior_que_o_limite_sem_tamanho_declarado",
                     [](const httplib::Request&, httplib::Response& res) {
                         res.set_chunked_content_provider(
                             "application/soap+xml", [](std::size_t, httplib::DataSink& sink) {
                                 // With chunks no length is declared, so the limit can only be
                                 // noticed while reading: four blocks make exactly 4096, the fifth
                                 // makes 5120. The provider never ends the stream itself; it stops
                                 // when the client hangs up and the write fails. The part already
                                 // received is quoted up to 300 characters.
                                 const std::string bloco(1024, 'x');
                                 return sink.write(bloco.data(), bloco.size());
                             });
                     },
                     [](WebServicesConf& c) { c.TamanhoMaximoResposta = 4096; },
                     FalhaTransporte::RespostaIlegivel,
                     "A resposta do servidor não pôde ser lida \\(HTTP 200\\): a resposta passa "
                     "do limite de 4096 bytes\\.\r\nInício da resposta: x{300}"},
        CasoResposta{"pingando_alem_do_prazo_total",
                     [](const httplib::Request&, httplib::Response& res) {
                         res.set_chunked_content_provider(
                             "application/soap+xml", [](std::size_t, httplib::DataSink& sink) {
                                 // A byte every 200 ms keeps each pause well under the 1000 ms
                                 // TimeOut, so it is PrazoTotal that ends the call, after about
                                 // 2500 / 200 = 12 bytes.
                                 std::this_thread::sleep_for(std::chrono::milliseconds(200));
                                 return sink.write(" ", 1);
                             });
                     },
                     [](WebServicesConf& c) {
                         c.TimeOut = 1000;
                         c.PrazoTotal = 2500;
                     },
                     FalhaTransporte::TimeOut,
                     "Tempo limite de 2500 ms para a chamada inteira esgotado antes do fim da "
                     "resposta do servidor.*"}),
    [](const auto& caso) { return std::string(caso.param.caso); });

// Blank lines before the envelope, a byte-order mark, prefixes of its own: still an answer.
TEST(TransporteRespostaAceitaTest, envelopeComBrancosAntesEPrefixosProprios) {
    testing_support::PastaTemporaria pasta;
    const std::string envelope =
        "\r\n\xEF\xBB\xBF<env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\">"
        "<env:Body><cteStatusServicoCTResult/></env:Body></env:Envelope>";
    ServidorHttpsTeste servidor(pasta.caminho(),
                                [&](const httplib::Request&, httplib::Response& res) {
                                    // The handler holds envelope by reference, so envelope is
                                    // declared before servidor and outlives it.
                                    res.set_content(envelope, "application/soap+xml");
                                });
    WebServicesConf conf;
    conf.ArquivoCAs = servidor.autoridade().string();
    conf.TimeOut = 20000;
    TransporteCurl transporte(conf, [] { return certificadoDaEmpresa(); });
    // The body must come back byte for byte, blanks and mark included: they are tolerated, not
    // removed.
    EXPECT_EQ(transporte.Enviar(pedidoStatus(servidor.url())), envelope);
}

// A certificate issued by an intermediate authority verifies at a server that knows only the
// root: the intermediate travels from the PKCS#12 file with it.
TEST(TransporteCadeiaTest, apresentaAsIntermediariasDoArquivo) {
    testing_support::PastaTemporaria pasta;
    std::filesystem::create_directories(pasta.caminho() / "cert");
    const CertificadoTeste emitido = CriarCertificadoTeste({.CNPJ = "11222333000181",
                                                            .RazaoSocial = "TRANSPORTES CADEIA",
                                                            .pasta = pasta.caminho() / "cert",
                                                            .comIntermediaria = true});
    const auto certificado =
        RepositorioCertificados(pasta.caminho() / "cert").Carregar(emitido.NumeroSerie);
    // An ASSERT, because without the intermediate in the chain the rest would prove nothing. One
    // entry means that the company's own certificate is not counted in it.
    ASSERT_EQ(certificado->cadeia().size(), 1u);
    simulador::Simulador servidor({.pasta = pasta.caminho() / "sefaz",
                                   .autoridadeClientes = emitido.arquivoAC,
                                   .pastaSchemas = sefaz_testing::pastaSchemas()});
    WebServicesConf conf;
    conf.ArquivoCAs = servidor.certificado().autoridade.string();
    conf.TimeOut = 20000;
    // Captured by value, so the lambda shares ownership of the certificate for as long as the
    // transport keeps it.
    TransporteCurl transporte(conf, [certificado] { return certificado; });
    const std::string resposta = transporte.Enviar(pedidoStatus(servidor.url("CTeStatusServico")));
    EXPECT_NE(resposta.find("<cStat>107</cStat>"), std::string::npos) << resposta;
}

}  // namespace
