// Our HTTPS transport against the simulator: verified TLS, failures, and how it answers.
#include "cte/sefaz/certificate_store.h"
#include "cte/sefaz/dfe_ssl.h"
#include "cte/sefaz/envelope_soap.h"
#include "cte/sefaz/schema_validation.h"
#include "cte/sefaz/tabela_servicos.h"
#include "cte/sefaz/transporte_curl.h"
#include "data_hora.h"
#include "sefaz_test_support.h"
#include "simulador.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <functional>
#include <regex>

namespace {

using namespace cte::sefaz;
using sefaz_testing::certificadoEmpresa;
using sefaz_testing::pastaCertificados;

// The payload has no XML declaration because it is embedded in a SOAP envelope, and a declaration
// is well formed only at the very start of a document.
constexpr const char* kConsStatus =
    "<consStatServCte xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"3.00\">"
    "<tpAmb>2</tpAmb><xServ>STATUS</xServ></consStatServCte>";

// The function-local static loads the certificate on the first call and shares it with every later
// test in the process. If loading throws, the static stays uninitialised and the next call tries
// again.
std::shared_ptr<const Certificado> certificadoDaEmpresa() {
    static auto carregado =
        RepositorioCertificados(pastaCertificados()).Carregar(certificadoEmpresa().NumeroSerie);
    return carregado;
}

// Erases everything up to and including the first "?>", so that a document can be placed inside a
// lot or an envelope. Text that doesn't start with "<?xml" comes back unchanged; text that does
// must also contain the closing "?>".
std::string semDeclaracao(std::string xml) {
    if (xml.starts_with("<?xml"))
        xml.erase(0, xml.find("?>") + 2);
    return xml;
}

// Signs with the company certificate, picked by serial number from the test certificate folder,
// and strips the declaration so the result can go straight into enviarLote or enviarEvento. The
// second argument names the document's root element, such as CTe or eventoCTe.
std::string assinar(const std::string& xml, const char* elemento) {
    DFeSSL ssl{RepositorioCertificados(pastaCertificados())};
    ssl.NumeroSerie = certificadoEmpresa().NumeroSerie;
    return semDeclaracao(ssl.Assinar(xml, elemento));
}

// Replaces the first occurrence only, so a text that appears twice needs two calls. A missing text
// is a test failure, which keeps a case from passing on an unaltered fixture. The ASSERT needs a
// void function and leaves just this one: the caller carries on.
void substituir(std::string& texto, const std::string& de, const std::string& para) {
    auto pos = texto.find(de);
    ASSERT_NE(pos, std::string::npos) << de;
    texto.replace(pos, de.size(), para);
}

// Takes the schema's file name within the schema folder. A mismatch is recorded with the
// validator's message and the whole XML, but the test goes on, so the checks after it are still
// reported.
bool validaNoSchema(const std::string& xml, const std::string& schema) {
    std::string mensagem;
    bool valido = ValidarXml(xml, (sefaz_testing::pastaSchemas() / schema).string(), mensagem);
    EXPECT_TRUE(valido) << mensagem << "\n" << xml;
    return valido;
}

// Returns the text of the first matching element, or an empty string if there is none. It matches
// only a start tag without attributes and content without child elements. As the first match wins,
// an outer cStat hides a later one: callers that want a protocol's status cut the text at
// "<protCTe" first.
std::string campo(const std::string& xml, const std::string& elemento) {
    std::smatch m;
    std::regex padrao("<" + elemento + ">([^<]*)</" + elemento + ">");
    return std::regex_search(xml, m, padrao) ? m[1].str() : "";
}

// A simulator in a folder of its own, trusted by the transport, with the company certificate.
class TransporteSimuladorTest : public ::testing::Test {
  protected:
    // The simulator has to be running before its authority file can be read into the
    // configuration. The tests then change conf_ and certificado_ freely, since each test gets a
    // fixture object of its own.
    void SetUp() override {
        certificado_ = certificadoDaEmpresa();
        iniciarSimulador();
        conf_.WebServices.ArquivoCAs = simulador_->certificado().autoridade.string();
        // Generous: the simulator compiles the large schemas on first use, slowly under sanitizers.
        conf_.WebServices.TimeOut = 20000;
        // Keeps the configured version in step with the "3.00" written into the envelopes and
        // payloads below.
        conf_.Geral.VersaoDF = VersaoCTe::ve300;
    }

    // Also serves as a restart: the folder stays the same, so what the earlier simulator stored
    // there is available to the new one. After a restart the caller must read the authority path
    // again.
    void iniciarSimulador() {
        // Destroys the old simulator before building the next. With the assignment alone, the new
        // one would be constructed while the old one was still alive on the same folder.
        simulador_.reset();
        // The ten seconds without an answer outlast the 1000 ms limit of the timeout cases, so the
        // client gives up first.
        simulador_ = std::make_unique<simulador::Simulador>(
            simulador::OpcoesSimulador{.pasta = pasta_.caminho() / "sefaz",
                                       .autoridadeClientes = certificadoEmpresa().arquivoAC,
                                       .pastaSchemas = sefaz_testing::pastaSchemas(),
                                       .segundosSemResposta = 10});
    }

    // Replaces the whole scenario file, so earlier settings don't add up and an empty text clears
    // them. The temporary stream is closed at the end of the statement, which puts the text on
    // disk before the next request. It can be called between requests to a running simulator.
    void cenario(const std::string& texto) {
        std::ofstream(pasta_.caminho() / "sefaz" / "cenario.ini") << texto;
    }

    // Built anew for each call, so changes a test has just made to conf_ are picked up. The lambda
    // reads certificado_ when it is invoked, so assigning another certificate, or null, to the
    // member is enough to change the client's identity. The transport must not outlive the
    // fixture.
    TransporteCurl transporte() {
        return TransporteCurl(conf_.WebServices, [this] { return certificado_; });
    }

    // One call of a service as the services make it; the result element cut out.
    std::string chamar(const std::string& servico, const std::string& servicoWsdl,
                       const std::string& acao, const std::string& resultado,
                       const std::string& dados) {
        PedidoSoap pedido;
        // The address uses the simulator's service name, while the SOAP action and the namespace
        // use the WSDL name. The two can differ by more than case: CTeConsultaProtocolo goes with
        // CteConsulta.
        pedido.URL = simulador_->url(servico);
        pedido.SoapAction = SoapActionServico(servicoWsdl, acao);
        pedido.Envelope = MontarEnvelopeSoap({NamespaceServico(servicoWsdl), 35, "3.00"}, dados);
        return SeparaResultado(transporte().Enviar(pedido), resultado);
    }

    // Returns the request unsent, so that a test can replace its URL or use the URL to build the
    // error text it expects.
    PedidoSoap pedidoStatus() const {
        PedidoSoap pedido;
        pedido.URL = simulador_->url("CTeStatusServico");
        pedido.SoapAction = SoapActionServico("CteStatusServico", "/cteStatusServicoCT");
        pedido.Envelope =
            MontarEnvelopeSoap({NamespaceServico("CteStatusServico"), 35, "3.00"}, kConsStatus);
        return pedido;
    }

    // Joins the CT-e in the order given, which loteComUmAutorizadoEUmRejeitado relies on. Each
    // must come without an XML declaration, as assinar and semDeclaracao leave it. The answer is
    // that of the reception: its nRec is what consultarRecibo needs to reach the protocols.
    std::string enviarLote(const std::vector<std::string>& ctes) {
        std::string lote =
            "<enviCTe xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"3.00\">"
            "<idLote>1</idLote>";
        for (const auto& cte : ctes)
            lote += cte;
        lote += "</enviCTe>";
        return chamar("CTeRecepcao", "CteRecepcao", "/cteRecepcaoLote", "cteRecepcaoLoteResult",
                      lote);
    }

    // Asks once and doesn't wait or retry, so a lot still in process shows up as cStat 105 and the
    // test decides whether to ask again.
    std::string consultarRecibo(const std::string& recibo) {
        return chamar("CTeRetRecepcao", "CteRetRecepcao", "/cteRetRecepcao", "cteRetRecepcaoResult",
                      "<consReciCTe xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"3.00\">"
                      "<tpAmb>2</tpAmb><nRec>" +
                          recibo + "</nRec></consReciCTe>");
    }

    // Puts the key into the request unchecked, which lets a test send one with a wrong check digit
    // and see the simulator's own refusal.
    std::string consultarChave(const std::string& chave) {
        return chamar("CTeConsultaProtocolo", "CteConsulta", "/cteConsultaCT",
                      "cteConsultaCTResult",
                      "<consSitCTe xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"3.00\">"
                      "<tpAmb>2</tpAmb><xServ>CONSULTAR</xServ><chCTe>" +
                          chave + "</chCTe></consSitCTe>");
    }

    // An event travels alone, with no lot around it, and its answer carries the result directly,
    // with no receipt to consult.
    std::string enviarEvento(const std::string& eventoAssinado) {
        return chamar("RecepcaoEvento", "CteRecepcaoEvento", "/cteRecepcaoEvento",
                      "cteRecepcaoEventoResult", eventoAssinado);
    }

    // Declared before simulador_ because members are destroyed in reverse order: the simulator
    // goes first, while its folder still exists.
    testing_support::PastaTemporaria pasta_;
    // May be null, in which case the transport is given no client certificate.
    std::shared_ptr<const Certificado> certificado_;
    std::unique_ptr<simulador::Simulador> simulador_;
    ConfiguracoesCTe conf_;
};

// --- transport -------------------------------------------------------------------------------

struct CasoTls {
    // Becomes part of the generated test name, so it may hold only ASCII letters, digits and
    // underscores and must be unique within its table. The same goes for the other case tables.
    const char* caso;
    TipoSSL tipo;
};
// GoogleTest finds this overload by argument lookup and prints the case name; otherwise it would
// dump the bytes of the structure.
void PrintTo(const CasoTls& caso, std::ostream* saida) {
    *saida << caso.caso;
}

class TransporteTlsTest : public TransporteSimuladorTest,
                          public ::testing::WithParamInterface<CasoTls> {};

// The status service answers through verified TLS with the company certificate; the old
// protocols are never offered, the best TLS is negotiated instead.
TEST_P(TransporteTlsTest, statusRespondidoEValidoNoSchema) {
    // Set before transporte() is called, as the transport is built from the configuration at that
    // moment.
    conf_.WebServices.SSLType = GetParam().tipo;
    std::string resposta = transporte().Enviar(pedidoStatus());
    std::string ret = SeparaResultado(resposta, "cteStatusServicoCTResult");
    EXPECT_EQ(campo(ret, "cStat"), "107");
    validaNoSchema(ret, "retConsStatServCTe_v3.00.xsd");
}

// The SSLv3 case expects the same successful answer as the others: choosing the old protocol must
// not make the call fail.
INSTANTIATE_TEST_SUITE_P(Protocolos, TransporteTlsTest,
                         ::testing::Values(CasoTls{"automatico", TipoSSL::LT_all},
                                           CasoTls{"tls12", TipoSSL::LT_TLSv1_2},
                                           CasoTls{"ssl3_negocia_tls", TipoSSL::LT_SSLv3}),
                         [](const auto& caso) { return std::string(caso.param.caso); });

// One way for a call to fail: the scenario acts on the simulator's side and ajustar on the
// client's, and a row can use either or both.
struct CasoFalha {
    const char* caso;
    const char* cenario;
    // Called for each case without a null check, so a row that changes nothing passes semAjuste.
    std::function<void(ConfiguracoesCTe&, std::shared_ptr<const Certificado>&)> ajustar;
    FalhaTransporte falha;
    const char* mensagem;  // regular expression; <URL> stands for the address called
};
void PrintTo(const CasoFalha& caso, std::ostream* saida) {
    *saida << caso.caso;
}

class TransporteFalhaTest : public TransporteSimuladorTest,
                            public ::testing::WithParamInterface<CasoFalha> {};

// The scenario and the adjustments are put in place before the transport is created. The test then
// checks both the kind of failure and the complete text, as callers may depend on either.
TEST_P(TransporteFalhaTest, erroComOTextoDoUsuario) {
    cenario(GetParam().cenario);
    GetParam().ajustar(conf_, certificado_);
    PedidoSoap pedido = pedidoStatus();
    // The simulator's address is known only at run time, so it is filled into the pattern here.
    // Its dots become wildcards of the expression, which still match the address itself.
    std::string esperado =
        std::regex_replace(std::string(GetParam().mensagem), std::regex("<URL>"), pedido.URL);
    try {
        transporte().Enviar(pedido);
        FAIL() << "sem erro";
    } catch (const ErroTransporte& erro) {
        EXPECT_EQ(erro.falha(), GetParam().falha);
        // regex_match has to cover the whole message, so an extra or missing part fails the case.
        // Patterns that leave the tail open end in [\s\S]*, because a dot doesn't match the line
        // breaks in these messages.
        EXPECT_TRUE(std::regex_match(std::string(erro.what()), std::regex(esperado)))
            << erro.what();
    }
}

const auto semAjuste = [](ConfiguracoesCTe&, std::shared_ptr<const Certificado>&) {};

INSTANTIATE_TEST_SUITE_P(
    Falhas, TransporteFalhaTest,
    ::testing::Values(
        CasoFalha{"tempo_esgotado", "[Cenario]\nCTeStatusServico=sem-resposta\n",
                  [](ConfiguracoesCTe& c, auto&) { c.WebServices.TimeOut = 1000; },
                  FalhaTransporte::TimeOut,
                  "Erro Interno: 28\r\nErro HTTP: 0\r\nURL: <URL>\r\nTempo limite de 1000 ms "
                  "esgotado sem resposta do servidor"},
        CasoFalha{"tempo_esgotado_na_thread", "[Cenario]\nCTeStatusServico=sem-resposta\n",
                  [](ConfiguracoesCTe& c, auto&) {
                      c.WebServices.TimeOut = 1000;
                      // With the time limit kept by the thread, the user gets the short timeout
                      // text, without the libcurl code 28, HTTP status and URL of the case before.
                      c.WebServices.TimeOutPorThread = true;
                  },
                  FalhaTransporte::TimeOut,
                  "Timeout - Não foi possível obter a resposta do servidor"},
        CasoFalha{"servidor_nao_confiavel", "",
                  [](ConfiguracoesCTe& c, auto&) { c.WebServices.ArquivoCAs.clear(); },
                  FalhaTransporte::Certificado,
                  "Erro Interno: 60\r\nErro HTTP: 0\r\nURL: <URL>\r\nO certificado do servidor "
                  "não é confiável: não foi validado pelas autoridades certificadoras "
                  "configuradas \\(.*\\)"},
        CasoFalha{"servidor_nao_confiavel_na_thread", "",
                  [](ConfiguracoesCTe& c, auto&) {
                      c.WebServices.ArquivoCAs.clear();
                      // The same certificate failure as in the case before, but raised inside the
                      // sending thread: it arrives as FalhaTransporte::Thread, with the original
                      // text kept after a prefix.
                      c.WebServices.TimeOutPorThread = true;
                  },
                  FalhaTransporte::Thread,
                  "Erro na thread de envio: Erro Interno: 60\r\nErro HTTP: 0\r\nURL: "
                  "<URL>\r\nO certificado do servidor não é confiável[\\s\\S]*"},
        CasoFalha{"somente_autoridades_do_arquivo", "",
                  [](ConfiguracoesCTe& c, auto&) {
                      // The file is valid but holds the authority of the client certificate, not
                      // the one that vouches for the simulator. With the system's authorities
                      // switched off as well, nothing can verify the server.
                      c.WebServices.UsarCAsDoSistema = false;
                      c.WebServices.ArquivoCAs = certificadoEmpresa().arquivoAC.string();
                  },
                  FalhaTransporte::Certificado, "Erro Interno: 60\r\n[\\s\\S]*"},
        CasoFalha{"arquivo_de_autoridades_ausente", "",
                  [](ConfiguracoesCTe& c, auto&) {
                      // A file that can't be loaded gives libcurl code 77 and a message naming the
                      // path, which sets it apart from code 60 for an authority that doesn't
                      // match.
                      c.WebServices.ArquivoCAs = "/nao/existe/icp-brasil.pem";
                  },
                  FalhaTransporte::Certificado,
                  "Erro Interno: 77\r\nErro HTTP: 0\r\nURL: <URL>\r\nArquivo de autoridades "
                  "certificadoras inválido: /nao/existe/icp-brasil.pem[\\s\\S]*"},
        CasoFalha{"corpo_cortado", "[Cenario]\nCTeStatusServico=corpo-malformado\n", semAjuste,
                  FalhaTransporte::RespostaIlegivel,
                  "Erro Interno: 0\r\nErro HTTP: 200\r\nURL: <URL>\r\nA resposta do servidor não "
                  "pôde ser lida \\(HTTP 200\\): não é um XML completo e bem formado[^\r]*\r\n"
                  "Início da resposta: <\\?xml version=[^\r]*<retConsStatServCte><cStat>10"},
        CasoFalha{"http_500", "[Cenario]\n*=http-500\n", semAjuste, FalhaTransporte::HTTP,
                  "Erro Interno: 0\r\nErro HTTP: 500\r\nURL: <URL>\r\nO servidor respondeu com "
                  "o status HTTP 500: Erro interno simulado"},
        CasoFalha{"proxy_configurado_e_usado", "",
                  [](ConfiguracoesCTe& c, auto&) {
                      // The simulator can be reached directly, so a failed connection (libcurl
                      // code 7) shows that the call went to the proxy. This assumes that nothing
                      // listens on port 1 of the local machine.
                      c.WebServices.ProxyHost = "127.0.0.1";
                      c.WebServices.ProxyPort = "1";
                      c.WebServices.ProxyUser = "usuario";
                      // The expected pattern has a negative lookahead for this password, so the
                      // case fails if it turns up in the connection detail of the message.
                      c.WebServices.ProxyPass = "segredo";
                  },
                  FalhaTransporte::Conexao,
                  "Erro Interno: 7\r\nErro HTTP: 0\r\nURL: <URL>\r\nNão foi possível conectar "
                  "ao servidor \\((?!.*segredo).*\\)"}),
    [](const auto& caso) { return std::string(caso.param.caso); });

// Only https addresses are posted to: an http one never leaves the program.
TEST_F(TransporteSimuladorTest, somenteEnderecosHttps) {
    for (const std::string url : {"http://127.0.0.1:1/H/CTeStatusServico", "ftp://127.0.0.1/x",
                                  "127.0.0.1/H/CTeStatusServico"}) {
        // Starts from a request that works and changes only the address, so the refusal can't come
        // from the envelope or the action.
        PedidoSoap pedido = pedidoStatus();
        pedido.URL = url;
        try {
            transporte().Enviar(pedido);
            // ADD_FAILURE records the failure and lets the loop go on to the remaining addresses;
            // FAIL would end the test here.
            ADD_FAILURE() << url;
        } catch (const ErroTransporte& erro) {
            EXPECT_EQ(erro.falha(), FalhaTransporte::Conexao);
            EXPECT_NE(std::string(erro.what()).find("somente endereços https são aceitos"),
                      std::string::npos)
                << erro.what();
        }
    }
}

// --- simulator -------------------------------------------------------------------------------

// The simulator accepts no client without a certificate from its authority.
TEST_F(TransporteSimuladorTest, simuladorRecusaClienteSemCertificadoDaSuaAutoridade) {
    testing_support::PastaTemporaria outra;
    // The stranger has the same CNPJ as the emitter in the CT-e fixture, so the company number
    // can't be the reason for the refusal. What differs is the authority behind the certificate.
    auto estranho = CriarCertificadoTeste(
        {.CNPJ = "11222333000181", .RazaoSocial = "OUTRA AC", .pasta = outra.caminho()});
    std::vector<std::shared_ptr<const Certificado>> clientes = {
        nullptr, RepositorioCertificados(outra.caminho()).Carregar(estranho.NumeroSerie)};
    for (const auto& cliente : clientes) {
        // No new configuration is needed: the transport asks the fixture for the current
        // certificate, and the null entry stands for a client without one.
        certificado_ = cliente;
        EXPECT_THROW(transporte().Enviar(pedidoStatus()), ErroTransporte)
            << (cliente ? "certificado de outra autoridade" : "sem certificado");
    }
}

struct CasoCTe {
    const char* caso;
    // Changes made here are covered by the signature, so the case reaches the checks on content.
    // Changes made in depoisDeAssinar break the signature instead.
    std::function<std::string(std::string)> antesDeAssinar;
    std::function<std::string(std::string)> depoisDeAssinar;  // null: left unsigned
    const char* cStatLote;                                    // of the reception
    const char* cStatCTe;                                     // of the protocol
};
void PrintTo(const CasoCTe& caso, std::ostream* saida) {
    *saida << caso.caso;
}

class SimuladorCTeTest : public TransporteSimuladorTest,
                         public ::testing::WithParamInterface<CasoCTe> {};

// Follows one CT-e along the two-step path: the reception accepts or refuses the lot, and the
// receipt then leads to the protocol with the decision on the CT-e itself. Both answers are
// validated against their schemas, including those that carry a rejection.
TEST_P(SimuladorCTeTest, decideOCTeDoLote) {
    std::string cte = GetParam().antesDeAssinar(sefaz_testing::fixture("cte_rodoviario.xml"));
    cte = GetParam().depoisDeAssinar ? GetParam().depoisDeAssinar(assinar(cte, "CTe"))
                                     : semDeclaracao(cte);
    std::string ret = enviarLote({cte});
    validaNoSchema(ret, "retEnviCTe_v3.00.xsd");
    ASSERT_EQ(campo(ret, "cStat"), GetParam().cStatLote) << ret;
    // Only an accepted lot has a receipt to consult. A case refused at reception ends here, so its
    // cStatCTe is not looked at.
    if (std::string(GetParam().cStatLote) != "103")
        return;
    std::string protocolos = consultarRecibo(campo(ret, "nRec"));
    validaNoSchema(protocolos, "retConsReciCTe_v3.00.xsd");
    EXPECT_EQ(campo(protocolos, "cStat"), "104");
    // The answer has a cStat of its own, 104 for the processed lot, ahead of the protocol's.
    // Cutting at the protocol makes campo find the CT-e's status. The ASSERT must come first,
    // since substr throws on npos.
    auto inicioProt = protocolos.find("<protCTe");
    ASSERT_NE(inicioProt, std::string::npos);
    EXPECT_EQ(campo(protocolos.substr(inicioProt), "cStat"), GetParam().cStatCTe) << protocolos;
}

// Leaves the XML as it is. In depoisDeAssinar it differs from a null function: with this one the
// CT-e is signed, with null it isn't.
const auto mesmo = [](std::string xml) { return xml; };

INSTANTIATE_TEST_SUITE_P(
    Lotes, SimuladorCTeTest,
    ::testing::Values(CasoCTe{"assinado_autorizado", mesmo, mesmo, "103", "100"},
                      CasoCTe{"sem_assinatura", mesmo, nullptr, "215", ""},
                      CasoCTe{"alterado_depois_de_assinado", mesmo,
                              [](std::string xml) {
                                  // The text still fits the schema, so the lot is accepted with
                                  // 103; the mismatch with the signed digest appears only in the
                                  // protocol, as 297.
                                  substituir(xml, "PRESTACAO DE SERVICO", "PRESTACAO DE SERVICOX");
                                  return xml;
                              },
                              "103", "297"},
                      // The key's digit no longer matches cDV: a key that differs from
                      // the fields it encodes.
                      CasoCTe{"digito_da_chave_errado",
                              [](std::string xml) {
                                  // The closing quote in the search text selects the key in the
                                  // attribute and leaves the copy inside the QR code address
                                  // alone.
                                  substituir(xml, "1123456788\"", "1123456787\"");
                                  return xml;
                              },
                              mesmo, "103", "227"},
                      CasoCTe{"digito_verificador_errado_na_chave_e_no_cDV",
                              [](std::string xml) {
                                  // Key and cDV now agree on 7, so the comparison of the key with
                                  // the fields passes. The modulus 11 rule gives 8 for this key,
                                  // so the answer is 253 instead of the 227 of the case before.
                                  substituir(xml, "1123456788\"", "1123456787\"");
                                  substituir(xml, "<cDV>8</cDV>", "<cDV>7</cDV>");
                                  return xml;
                              },
                              mesmo, "103", "253"},
                      CasoCTe{"ambiente_de_producao_no_de_homologacao",
                              [](std::string xml) {
                                  substituir(xml, "<tpAmb>2</tpAmb>", "<tpAmb>1</tpAmb>");
                                  return xml;
                              },
                              mesmo, "103", "252"},
                      CasoCTe{"emitente_diferente_do_certificado",
                              [](std::string xml) {
                                  // Including the emit tag limits the change to the emitter. The
                                  // key still holds the old CNPJ, yet 213 is expected, not 227:
                                  // the certificate's CNPJ is compared before the key is compared
                                  // with the fields.
                                  substituir(xml, "<emit><CNPJ>11222333000181",
                                             "<emit><CNPJ>11444777000161");
                                  return xml;
                              },
                              mesmo, "103", "213"}),
    [](const auto& caso) { return std::string(caso.param.caso); });

// The scenario's 105 answers come before the processed lot; a second lot with the same CT-e
// is a duplicate and a rejection code can be asked for one key.
TEST_F(TransporteSimuladorTest, recibo105AntesDe104EDuplicidade) {
    cenario("[Cenario]\nRecibo105=2\n");
    // Signed once and kept, because the second lot below must contain exactly the same CT-e to
    // count as a duplicate.
    std::string cte = assinar(sefaz_testing::fixture("cte_rodoviario.xml"), "CTe");
    std::string recibo = campo(enviarLote({cte}), "nRec");
    std::vector<std::string> status;
    // One query more than the configured number of 105 answers: with Recibo105=2 the first two
    // return 105 and the third 104.
    for (int i = 0; i < 3; ++i)
        status.push_back(campo(consultarRecibo(recibo), "cStat"));
    EXPECT_EQ(status, (std::vector<std::string>{"105", "105", "104"}));

    // Clears Recibo105; otherwise the single query on the next receipt would be answered 105 and
    // have no protocol in it.
    cenario("");
    std::string segundo = consultarRecibo(campo(enviarLote({cte}), "nRec"));
    EXPECT_EQ(campo(segundo.substr(segundo.find("<protCTe")), "cStat"), "204");

    std::string outroNumero = sefaz_testing::fixture("cte_rodoviario.xml");
    // Only the numeric code changes, from 12345678 to 12345679, and nCT stays 123. The code's last
    // digit has weight 2, so the remainder goes from 3 to 5 and the check digit from 11 - 3 = 8 to
    // 11 - 5 = 6. Key, cCT and cDV must change together, or the CT-e would be rejected for a
    // mismatch before the requested 212 could show.
    substituir(outroNumero, "570010000001231123456788", "570010000001231123456796");
    substituir(outroNumero, "<cCT>12345678</cCT>", "<cCT>12345679</cCT>");
    substituir(outroNumero, "<cDV>8</cDV>", "<cDV>6</cDV>");
    substituir(outroNumero, "570010000001231123456788", "570010000001231123456796");  // QR code
    cenario("[Rejeicoes]\n35261211222333000181570010000001231123456796=212\n");
    std::string terceiro =
        consultarRecibo(campo(enviarLote({assinar(outroNumero, "CTe")}), "nRec"));
    EXPECT_EQ(campo(terceiro.substr(terceiro.find("<protCTe")), "cStat"), "212");
}

// Authorised, cancelled and corrected: the consultation after a restart finds the CT-e with
// both events, and the answers validate.
TEST_F(TransporteSimuladorTest, consultaDepoisDoReinicioComEventos) {
    const std::string chave = "35261211222333000181570010000001231123456788";
    std::string cte = assinar(sefaz_testing::fixture("cte_rodoviario.xml"), "CTe");
    // The simulator assigns the protocol number during the run, so it has to be taken from the
    // answer and put into the events below.
    const std::string nProt = campo(consultarRecibo(campo(enviarLote({cte}), "nRec")), "nProt");
    // Events are dated after the authorisation and cancel its protocol, as the authority
    // requires.
    std::string pedido = sefaz_testing::fixture("evento_cancelamento.xml");
    substituir(pedido, "2026-12-14T11:00:00-03:00", simulador::DataHoraLocal(std::time(nullptr)));
    substituir(pedido, "<nProt>135260000000001</nProt>", "<nProt>" + nProt + "</nProt>");

    // Copied after the date and the protocol have been filled in, so the correction inherits both.
    std::string cce = pedido;
    // The event's Id contains its type code, so it has to change together with tpEvento.
    substituir(cce, "ID110111", "ID110110");
    substituir(cce, "<tpEvento>110111</tpEvento>", "<tpEvento>110110</tpEvento>");
    // The search text must match the fixture character for character and include the protocol
    // number inserted above, because the whole detail is swapped in one replacement.
    substituir(cce,
               "<evCancCTe><descEvento>Cancelamento</descEvento><nProt>" + nProt +
                   "</nProt><xJust>Erro na digitacao do valor do frete</xJust></evCancCTe>",
               "<evCCeCTe><descEvento>Carta de Correcao</descEvento><infCorrecao><grupoAlterado>"
               "ide</grupoAlterado><campoAlterado>natOp</campoAlterado><valorAlterado>FRETE"
               "</valorAlterado></infCorrecao><xCondUso>A Carta de Correcao e disciplinada pelo "
               "Art. 58-B do CONVENIO/SINIEF 06/89: Fica permitida a utilizacao de carta de "
               "correcao, para regularizacao de erro ocorrido na emissao de documentos fiscais "
               "relativos a prestacao de servico de transporte, desde que o erro nao esteja "
               "relacionado com: I - as variaveis que determinam o valor do imposto tais como: "
               "base de calculo, aliquota, diferenca de preco, quantidade, valor da prestacao;II "
               "- a correcao de dados cadastrais que implique mudanca do emitente, tomador, "
               "remetente ou do destinatario;III - a data de emissao ou de saida.</xCondUso>"
               "</evCCeCTe>");
    // The correction is sent before the cancellation, and the check on eventos[0] at the end
    // depends on that order.
    std::string retCCe = enviarEvento(assinar(cce, "eventoCTe"));
    validaNoSchema(retCCe, "retEventoCTe_v3.00.xsd");
    EXPECT_EQ(campo(retCCe, "cStat"), "135") << retCCe;

    std::string cancelamento = assinar(pedido, "eventoCTe");
    EXPECT_EQ(campo(enviarEvento(cancelamento), "cStat"), "135");
    // The very same signed event a second time: the CT-e is already cancelled, so it is refused
    // with 218.
    EXPECT_EQ(campo(enviarEvento(cancelamento), "cStat"), "218");

    iniciarSimulador();
    // conf_ still holds the path taken from the previous simulator, so it is read again from the
    // new one before the next call.
    conf_.WebServices.ArquivoCAs = simulador_->certificado().autoridade.string();
    std::string sit = consultarChave(chave);
    EXPECT_EQ(campo(sit, "cStat"), "101");
    // The answer schema cannot check the events it wraps (it lacks their declarations): each
    // processed event is checked with its own schema, the rest with the answer's.
    std::vector<std::string> eventos;
    // Each pass cuts one event out of the answer and searches again from the start, because
    // erasing shifts the positions. When the loop ends, sit holds the answer without its events,
    // ready for its own schema.
    for (auto inicio = sit.find("<procEventoCTe"); inicio != std::string::npos;
         inicio = sit.find("<procEventoCTe")) {
        auto fim = sit.find("</procEventoCTe>", inicio) + std::string("</procEventoCTe>").size();
        eventos.push_back(sit.substr(inicio, fim - inicio));
        sit.erase(inicio, fim - inicio);
    }
    validaNoSchema(sit, "retConsSitCTe_v3.00.xsd");
    // Must be an ASSERT: with fewer events, the access to eventos[0] below would be out of range.
    ASSERT_EQ(eventos.size(), 2u);
    for (const auto& evento : eventos)
        validaNoSchema(evento, "procEventoCTe_v3.00.xsd");
    EXPECT_NE(eventos[0].find("<tpEvento>110110</tpEvento>"), std::string::npos);
    // A key whose check digit is wrong is refused before it is looked up.
    EXPECT_EQ(campo(consultarChave(chave.substr(0, 40) + "9999"), "cStat"), "236");
}

// A voided range is homologated once; the same range again is refused.
TEST_F(TransporteSimuladorTest, inutilizacaoHomologadaEDepoisRepetida) {
    // Signed outside the loop, so both rounds send an identical request and the second answer can
    // differ only because of what the simulator remembers.
    std::string pedido = assinar(sefaz_testing::fixture("inutilizacao.xml"), "inutCTe");
    std::vector<std::string> status;
    for (int i = 0; i < 2; ++i) {
        std::string ret = chamar("CTeInutilizacao", "CteInutilizacao", "/cteInutilizacaoCT",
                                 "cteInutilizacaoCTResult", pedido);
        validaNoSchema(ret, "retInutCTe_v3.00.xsd");
        status.push_back(campo(ret, "cStat"));
    }
    EXPECT_EQ(status, (std::vector<std::string>{"102", "682"}));
}

// The table the simulator writes sends every state to it, keeping the delegations.
TEST_F(TransporteSimuladorTest, tabelaDoSimuladorApontaParaEle) {
    // Must be set before the table is loaded, since TabelaServicos::Carregar gets its settings
    // from conf_.
    conf_.Arquivos.IniServicos = simulador_->tabelaServicos().string();
    for (const char* uf : {"SP", "AP", "BA", "MG"}) {
        conf_.WebServices.setUF(uf);
        auto tabela = TabelaServicos::Carregar(conf_);
        EXPECT_EQ(tabela.LerServicoDeParams(conf_, servico::CTeStatusServico).URL,
                  simulador_->url("CTeStatusServico"))
            << uf;
    }
}

}  // namespace

namespace {

// Two CT-e in one lot get one protocol each, in the lot's order.
TEST_F(TransporteSimuladorTest, loteComUmAutorizadoEUmRejeitado) {
    std::string valido = assinar(sefaz_testing::fixture("cte_rodoviario.xml"), "CTe");
    std::string outro = sefaz_testing::fixture("cte_rodoviario.xml");
    // The number becomes 124 and the key's digit 0. The number's last digit has weight 3, so the
    // remainder goes from 3 to 6 and the right digit would be 5. The quote selects the attribute,
    // and the "&amp;" of the next replacement selects the copy in the QR code.
    substituir(outro, "570010000001231123456788\"", "570010000001241123456780\"");
    substituir(outro, "570010000001231123456788&amp;", "570010000001241123456780&amp;");
    substituir(outro, "<nCT>123</nCT>", "<nCT>124</nCT>");
    substituir(outro, "<cDV>8</cDV>", "<cDV>0</cDV>");  // agrees with the key, wrongly
    std::string ret = consultarRecibo(campo(enviarLote({valido, assinar(outro, "CTe")}), "nRec"));
    validaNoSchema(ret, "retConsReciCTe_v3.00.xsd");
    // Group 1 is the key and group 3 the status. The protocol number is optional, so that a
    // rejected CT-e without one still matches. The elements have to be adjacent, which ties each
    // status to its own key.
    std::regex status(
        "<chCTe>(\\d{44})</chCTe><dhRecbto>[^<]+</dhRecbto>(<nProt>\\d{15}</nProt>)?"
        "<digVal>[^<]+</digVal><cStat>(\\d+)</cStat>");
    std::vector<std::string> obtidos;
    // The default-constructed iterator marks the end. Matches come in document order, so the
    // comparison below checks the order of the protocols as well as their content.
    for (auto it = std::sregex_iterator(ret.begin(), ret.end(), status);
         it != std::sregex_iterator(); ++it)
        obtidos.push_back((*it)[1].str() + " " + (*it)[3].str());
    EXPECT_EQ(obtidos,
              (std::vector<std::string>{"35261211222333000181570010000001231123456788 100",
                                        "35261211222333000181570010000001241123456780 253"}));
}

// The average time of the scenario reaches the status and reception answers.
TEST_F(TransporteSimuladorTest, tempoMedioDoCenario) {
    // Written before the first request, since both answers below must carry the value.
    cenario("[Cenario]\nTempoMedio=7\n");
    EXPECT_EQ(
        campo(SeparaResultado(transporte().Enviar(pedidoStatus()), "cteStatusServicoCTResult"),
              "tMed"),
        "7");
    EXPECT_EQ(
        campo(enviarLote({assinar(sefaz_testing::fixture("cte_rodoviario.xml"), "CTe")}), "tMed"),
        "7");
}

// A CT-e OS that does not pass its schema is answered synchronously with 215.
TEST_F(TransporteSimuladorTest, cteOSForaDoSchema) {
    std::string ret =
        chamar("CTeRecepcaoOS", "CteRecepcaoOS", "/cteOSRecepcao", "cteRecepcaoOSResult",
               "<CTeOS xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"3.00\">"
               "<infCte/></CTeOS>");
    // A refusal must also be a well-formed answer of the service, so it is validated before its
    // code is read.
    validaNoSchema(ret, "retCTeOS_v3.00.xsd");
    EXPECT_EQ(campo(ret, "cStat"), "215");
}

// The detail of an event is checked against the schema of its type, with a code of its own.
TEST_F(TransporteSimuladorTest, eventoComDetalheForaDoSchema) {
    std::string cancelamento = sefaz_testing::fixture("evento_cancelamento.xml");
    // Removed before signing, so the signature is valid and the missing element is the only thing
    // changed. No CT-e was authorised in this test, so 630 also shows that the detail is checked
    // before the event is matched with a CT-e.
    substituir(cancelamento, "<xJust>Erro na digitacao do valor do frete</xJust>", "");
    std::string ret = enviarEvento(assinar(cancelamento, "eventoCTe"));
    validaNoSchema(ret, "retEventoCTe_v3.00.xsd");
    EXPECT_EQ(campo(ret, "cStat"), "630");
}

}  // namespace
