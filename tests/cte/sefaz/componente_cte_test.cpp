// The component's services over a scripted transport: lots, retries, events, voiding.
#include "cte/sefaz/componente_cte.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <regex>

#include <deque>
#include <map>

#include "cte/sefaz/document_signing.h"
#include "cte/sefaz/schema_validation.h"
#include "cte/sefaz/servico_comum.h"
#include "cte/xml/cte_writer.h"
#include "cte/xml/dfe_exception.h"
#include "cte/xml/xml_documents.h"
#include "sefaz_test_support.h"
#include "support/cte_exemplos.h"
#include "support/temp_dir.h"

namespace cte::sefaz {
namespace {

using sefaz_testing::fixture;
using sefaz_testing::mensagemDe;
using sefaz_testing::respostaDe;
using testing_support::lerArquivo;

// Two 44-digit keys that differ in the document number, 123 and 124, and so in the final check
// digit, 8 and 5. The number in the XML has to be changed together with the key.
constexpr const char* kChave1 = "35261211222333000181570010000001231123456788";
constexpr const char* kChave2 = "35261211222333000181570010000001241123456785";
constexpr const char* kNS = "http://www.portalfiscal.inf.br/cte";

// Answers by SOAP action suffix, in order (the last one repeats); every request is kept.
class TransporteRoteirizado : public TransporteSoap {
  public:
    // Keyed by the last part of the SOAP action with its slash, such as "/cteRetRecepcao". A list
    // must hold at least one answer, since front() on an empty deque is undefined.
    std::map<std::string, std::deque<std::string>> respostas;
    std::vector<PedidoSoap> pedidos;
    std::string falha;  // set: every request fails with this text

    // Stands in for the network. The request is recorded before anything can fail, so tests can
    // count attempts that got no answer. The scripted text is then wrapped in a SOAP 1.2 envelope,
    // as a service would return it.
    std::string Enviar(const PedidoSoap& pedido) override {
        pedidos.push_back(pedido);
        if (!falha.empty()) {
            throw ErroTransporte(FalhaTransporte::TimeOut, 28, 0, falha);
        }
        // Keeps the text from the last slash on: an action ending in CTeRecepcaoSincV4/cteRecepcao
        // gives "/cteRecepcao".
        const std::string acao = pedido.SoapAction.substr(pedido.SoapAction.rfind('/'));
        // A reference, so taking an answer off the front changes the script itself. at() throws
        // for an action with no script, which makes an unexpected request fail the test.
        auto& fila = respostas.at(acao);
        std::string corpo = fila.front();
        // The last answer stays in the list, so a test scripts one answer for a service it calls
        // repeatedly.
        if (fila.size() > 1) {
            fila.pop_front();
        }
        // The result element is named after the action without its slash: cteRetRecepcaoResult.
        const std::string elemento = acao.substr(1) + "Result";
        return "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
               "<" +
               elemento + ">" + corpo + "</" + elemento + "></soap:Body></soap:Envelope>";
    }

    // Returns the message bodies sent to one action, in sending order. In layout 4.00 receptions
    // the body is still compressed; descompactado opens it.
    std::vector<std::string> corpos(const std::string& acao) const {
        std::vector<std::string> lista;
        for (const PedidoSoap& pedido : pedidos) {
            if (pedido.SoapAction.ends_with(acao)) {
                lista.push_back(ConteudoElemento(pedido.Envelope, "cteDadosMsg"));
            }
        }
        return lista;
    }
};

// Writes down the waits instead of sleeping, so the polling tests run at once and can check the
// exact intervals. It holds a pointer to the fixture's vector and does not own it.
struct PausaGravada : Pausa {
    std::vector<int>* pausas;
    explicit PausaGravada(std::vector<int>* destino) : pausas(destino) {}
    void esperar(std::chrono::milliseconds duracao) override {
        pausas->push_back(static_cast<int>(duracao.count()));
    }
};

// Makes a signed CT-e for the given key out of the fixture. Key and number are changed before
// signing, because a change to the signed element afterwards would break the digest.
std::string assinado(const char* chave, int numero) {
    DFeSSL ssl(RepositorioCertificados(sefaz_testing::pastaCertificados()));
    ssl.NumeroSerie = sefaz_testing::certificadoEmpresa().NumeroSerie;
    std::string xml = fixture("cte_rodoviario.xml");
    xml.replace(xml.find(kChave1), 44, chave);
    // 14 is the length of the replaced element: 5 for the opening tag, 3 for the number and 6 for
    // the closing tag.
    xml.replace(xml.find("<nCT>123</nCT>"), 14, fmt::format("<nCT>{}</nCT>", numero));
    return ssl.Assinar(xml, "CTe");
}

// The component in layout 3.00 for SP, in homologation, with the network and the waits replaced.
// Tests script answers through transporte_, then look at the requests, pausas_, log_ and the files
// under Docs.
class ComponenteCTeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // No test creates this file, so the component has to work without a service table; the
        // addresses checked in the 4.00 tests come out this way.
        componente_.Configuracoes.Arquivos.IniServicos = pasta_.str() + "/sem-tabela.ini";
        componente_.Configuracoes.Arquivos.PathSchemas = sefaz_testing::pastaSchemas().string();
        componente_.Configuracoes.Arquivos.PathSalvar = pasta_.str() + "/Docs";
        // Turns off the copies of requests and answers. Processed documents are written all the
        // same, as the lot test shows.
        componente_.Configuracoes.Geral.Salvar = false;
        componente_.Configuracoes.Geral.VersaoDF = VersaoCTe::ve300;
        // The scripted protocols carry a made-up digest, "abc=", which would not match the signed
        // documents if it were compared.
        componente_.Configuracoes.Geral.ValidarDigest = false;
        componente_.Configuracoes.WebServices.setUF("SP");
        // Must agree with the tpAmb of the documents, or the send stops with the message checked
        // in ErrosAntesDeEnviar.
        componente_.Configuracoes.WebServices.Ambiente = model::TipoAmbiente::taHomologacao;
        componente_.Configuracoes.Certificados.NumeroSerie =
            sefaz_testing::certificadoEmpresa().NumeroSerie;
        auto transporte = std::make_unique<TransporteRoteirizado>();
        // The raw pointer is taken before ownership moves to the component; it is good for as long
        // as the component keeps this transport.
        transporte_ = transporte.get();
        componente_.DefinirTransporte(std::move(transporte));
        componente_.DefinirPausa(std::make_unique<PausaGravada>(&pausas_));
        componente_.OnGerarLog = [this](std::string_view linha) { log_ += std::string(linha); };
    }

    // Adds a CT-e with an already signed XML. The model fields are set by hand and must agree with
    // that XML, since the component reads some data from one and some from the other: the key and
    // number that match protocols, and the text that is sent.
    model::Conhecimento& adicionar(const char* chave, int numero) {
        model::Conhecimento& doc = componente_.Conhecimentos.Add();
        doc.CTe.infCTe.Id = std::string("CTe") + chave;
        doc.CTe.ide.cUF = 35;
        doc.CTe.ide.modelo = 57;
        doc.CTe.ide.nCT = numero;
        doc.CTe.ide.tpAmb = model::TipoAmbiente::taHomologacao;
        // The company of the test certificate; events take their CNPJ from here.
        doc.CTe.emit.CNPJ = "11222333000181";
        doc.XMLAssinado = assinado(chave, numero);
        doc.XMLOriginal = doc.XMLAssinado;
        return doc;
    }

    // Reports a schema failure with the file and the validator's text, without ending the test;
    // the caller may ignore the result.
    bool validoNoSchema(const std::string& xml, const char* arquivo) {
        std::string mensagem;
        const bool valido =
            ValidarXml(xml, (sefaz_testing::pastaSchemas() / arquivo).string(), mensagem);
        EXPECT_TRUE(valido) << arquivo << ": " << mensagem;
        return valido;
    }

    testing_support::PastaTemporaria pasta_;
    ComponenteCTe componente_{RepositorioCertificados(sefaz_testing::pastaCertificados())};
    TransporteRoteirizado* transporte_ = nullptr;
    std::vector<int> pausas_;
    std::string log_;
};

// The answer to a received lot: status 103, the receipt to ask about and a tMed of 1 second, which
// becomes a wait of 1000 ms when AjustaAguardaConsultaRet is on.
std::string reciboRecebido() {
    return fmt::format(
        "<retEnviCte xmlns=\"{}\" versao=\"3.00\"><tpAmb>2</tpAmb><cUF>35</cUF>"
        "<verAplic>SP-1</verAplic><cStat>103</cStat><xMotivo>Lote recebido com sucesso"
        "</xMotivo><infRec><nRec>351000000012345</nRec><dhRecbto>2026-12-14T10:20:30-03:00"
        "</dhRecbto><tMed>1</tMed></infRec></retEnviCte>",
        kNS);
}

// The answer to a receipt query. The protocols go in as ready XML, and the text is empty while the
// lot is still in process.
std::string retornoLote(int cStat, const std::string& xMotivo, const std::string& protocolos) {
    return fmt::format(
        "<retConsReciCTe xmlns=\"{}\" versao=\"3.00\"><tpAmb>2</tpAmb><verAplic>SP-1</verAplic>"
        "<nRec>351000000012345</nRec><cStat>{}</cStat><xMotivo>{}</xMotivo><cUF>35</cUF>{}"
        "</retConsReciCTe>",
        kNS, cStat, xMotivo, protocolos);
}

// The numbered placeholders let the protocol number serve twice, as the element's Id and as nProt.
std::string protocolo(const char* chave, int cStat, const char* xMotivo, const char* nProt) {
    return fmt::format(
        "<protCTe versao=\"3.00\"><infProt Id=\"CTe{3}\"><tpAmb>2</tpAmb><verAplic>SP-1"
        "</verAplic><chCTe>{0}</chCTe><dhRecbto>2026-12-14T10:21:00-03:00</dhRecbto>"
        "<nProt>{3}</nProt><digVal>abc=</digVal><cStat>{1}</cStat><xMotivo>{2}</xMotivo>"
        "</infProt></protCTe>",
        chave, cStat, xMotivo, nProt);
}

// A lot takes the long road: received, five times still in process, then processed with one CT-e
// authorised and the other refused. The test follows the queries, waits, message, printing and
// files that result.
TEST_F(ComponenteCTeTest, LoteDeDoisUmAutorizadoUmRejeitadoDepoisDeCincoVezes105) {
    adicionar(kChave1, 123);
    adicionar(kChave2, 124);
    transporte_->respostas["/cteRecepcaoLote"] = {reciboRecebido()};
    auto& retornos = transporte_->respostas["/cteRetRecepcao"];
    // Five answers of 105 are the most the component puts up with: it succeeds on the sixth query
    // here, and SeisVezes105FalhaComOUltimoMotivo shows a sixth 105 ending in failure.
    for (int i = 0; i < 5; ++i) {
        retornos.push_back(retornoLote(105, "Lote em processamento", ""));
    }
    retornos.push_back(retornoLote(
        104, "Lote processado",
        protocolo(kChave1, 100, "Autorizado o uso do CT-e", "135260000000001") +
            protocolo(kChave2, 539, "Rejeicao: Duplicidade de CT-e", "135260000000002")));

    // Collects the numbers handed to the print callback; the refused CT-e 124 must not be among
    // them.
    std::vector<int> impressos;
    componente_.ImprimirDACTE = [&impressos](const model::Conhecimento& doc) {
        impressos.push_back(doc.CTe.ide.nCT);
    };
    const ResultadoEnvio envio = componente_.Enviar("42", true);
    EXPECT_EQ(impressos, std::vector<int>{123});
    EXPECT_EQ(transporte_->corpos("/cteRetRecepcao").size(), 6U);
    // AjustaAguardaConsultaRet is off, so the tMed of the receipt is not used and the first wait
    // is 0. Then comes one second before each of the five repeated queries: six waits for six
    // queries.
    EXPECT_EQ(pausas_, (std::vector<int>{0, 1000, 1000, 1000, 1000, 1000}));
    // The reason of the authorised CT-e runs straight into the list of the unconfirmed ones, with
    // no separator. Each line of that list has the number, the status and the reason: 124->539-...
    EXPECT_EQ(envio.retRecepcao.Msg,
              "Autorizado o uso do CT-eConhecimento(s) não confirmados:\r\n"
              "124->539-Rejeicao: Duplicidade de CT-e\r\n");
    // What the answers said: the lot received, then processed with one protocol per key.
    EXPECT_EQ(envio.recepcao.Lote, "42");
    EXPECT_EQ(envio.recepcao.retorno.cStat, 103);
    EXPECT_EQ(envio.retRecepcao.Recibo, "351000000012345");
    EXPECT_EQ(envio.retRecepcao.retorno.cStat, 104);
    EXPECT_EQ(envio.retRecepcao.retorno.xMotivo, "Lote processado");
    // Gathered by key, so the check does not depend on the order of the protocols in the answer.
    std::map<std::string, std::pair<int, std::string>> porChave;
    for (const ProtocoloRecebido& recebido : envio.retRecepcao.retorno.ProtCTe) {
        porChave[recebido.infProt.chCTe] = {recebido.infProt.cStat, recebido.infProt.nProt};
    }
    EXPECT_EQ(porChave,
              (std::map<std::string, std::pair<int, std::string>>{
                  {kChave1, {100, "135260000000001"}}, {kChave2, {539, "135260000000002"}}}));
    // The status must return to idle once the send is over, so that nothing shows a service as
    // still running.
    EXPECT_EQ(componente_.Status(), StatusCTe::stCTeIdle);

    // Every request the authority received passes its schema.
    const auto lotes = transporte_->corpos("/cteRecepcaoLote");
    ASSERT_EQ(lotes.size(), 1U);
    validoNoSchema(lotes[0], "enviCTe_v3.00.xsd");
    validoNoSchema(transporte_->corpos("/cteRetRecepcao")[0], "consReciCTe_v3.00.xsd");
    // In layout 3.00 the state and the data version travel in the SOAP header, outside the
    // schema-checked body; this checks their values and their order.
    EXPECT_NE(transporte_->pedidos[0].Envelope.find("<cUF>35</cUF><versaoDados>3.00"),
              std::string::npos);

    const std::string pasta = pasta_.str() + "/Docs/";
    // The authorised CT-e leaves a processed document named after its key; the refused one leaves
    // none.
    ASSERT_TRUE(std::filesystem::exists(pasta + kChave1 + "-cte.xml"));
    EXPECT_FALSE(std::filesystem::exists(pasta + kChave2 + "-cte.xml"));
    const std::string processado = lerArquivo(pasta + kChave1 + "-cte.xml");
    // After authorisation XMLOriginal holds the processed document, the same text as the file, and
    // no longer the XML that was added.
    EXPECT_EQ(processado, componente_.Conhecimentos[0].XMLOriginal);
    validoNoSchema(processado, "procCTe_v3.00.xsd");
    // The signature must still verify inside the wrapper: adding the protocol may not alter the
    // signed element.
    EXPECT_TRUE(sefaz_testing::verificaComXmlsec1(processado, "infCte"));
}

// Every element of the answers under a prefix of the writer's own, as some toolkits write them.
std::string prefixado(const std::string& xml) {
    // Puts ns2: in front of the name in opening and closing tags, so cStat becomes ns2:cStat on
    // both sides. An XML declaration stays as it is, because a question mark follows its bracket.
    std::string texto = std::regex_replace(xml, std::regex("<(/?)([A-Za-z])"), "<$1ns2:$2");
    // Binds the prefix to the namespace that was the default one. Without this step the prefix
    // would be undeclared and the text would not be well-formed with namespaces.
    return std::regex_replace(texto, std::regex(" xmlns=\""), " xmlns:ns2=\"");
}

// Prefixed answers read as plain ones: the receipt, the protocol, the processed document.
TEST_F(ComponenteCTeTest, RespostasComPrefixoLidasComoAsOutras) {
    adicionar(kChave1, 123);
    transporte_->respostas["/cteRecepcaoLote"] = {prefixado(reciboRecebido())};
    transporte_->respostas["/cteRetRecepcao"] = {prefixado(retornoLote(
        104, "Lote processado", protocolo(kChave1, 100, "Autorizado", "135260000000001")))};
    const ResultadoEnvio envio = componente_.Enviar("44");
    // The receipt number has to be read from the prefixed answer, or there would be nothing to
    // query next.
    EXPECT_EQ(envio.recepcao.retorno.nRec, "351000000012345");
    EXPECT_EQ(envio.retRecepcao.protocolos.Protocolo, "135260000000001");
    const model::Conhecimento& conhecimento = componente_.Conhecimentos[0];
    EXPECT_TRUE(conhecimento.Confirmado());
    // The protocol was copied out of a prefixed answer, yet the document built with it must pass
    // the same schema as any other.
    validoNoSchema(conhecimento.XMLOriginal, "procCTe_v3.00.xsd");
}

// An answer that is not the service's (another element, a page in XML) is told with what it
// held, never as an empty failure; a receipt query answered so leaves the lot received, with
// its receipt, for the consultation.
TEST_F(ComponenteCTeTest, RespostaIlegivelDizOQueVeioEGuardaOLote) {
    adicionar(kChave1, 123);
    transporte_->respostas["/cteRecepcaoLote"] = {"<erro>Servico indisponivel</erro>"};
    // respostaDe gives back both the message of the failure and the result as far as it had been
    // filled, which a plain catch of the text would lose.
    const auto recepcao = respostaDe<ResultadoEnvio>([this] { return componente_.Enviar("42"); });
    EXPECT_NE(recepcao.mensagem.find("A resposta do servidor não pôde ser lida: não traz o "
                                     "retorno esperado do serviço CTeRecepcao.\r\nInício da "
                                     "resposta: <soap:Envelope"),
              std::string::npos)
        << recepcao.mensagem;
    EXPECT_NE(recepcao.mensagem.find("<erro>Servico indisponivel</erro>"), std::string::npos);

    // Assigning replaces the earlier script, so the second send is received normally and fails one
    // step later, at the receipt query.
    transporte_->respostas["/cteRecepcaoLote"] = {reciboRecebido()};
    transporte_->respostas["/cteRetRecepcao"] = {"<html><body>Proxy</body></html>"};
    const auto recibo = respostaDe<ResultadoEnvio>([this] { return componente_.Enviar("43"); });
    EXPECT_NE(recibo.mensagem.find("não traz o retorno esperado do serviço CTeRetRecepcao"),
              std::string::npos)
        << recibo.mensagem;
    EXPECT_EQ(transporte_->corpos("/cteRetRecepcao").size(), 1U);  // no polling on garbage
    // The lot did reach the authority: status 103 and the receipt must survive the failure, or the
    // user could not ask about it later. The query's own status stays 0, because nothing in the
    // page could be read as one.
    EXPECT_EQ(recibo.resultado.recepcao.retorno.cStat, 103);
    EXPECT_EQ(recibo.resultado.retRecepcao.Recibo, "351000000012345");
    EXPECT_EQ(recibo.resultado.retRecepcao.retorno.cStat, 0);
}

// The last answer has a different text, which proves that the failure tells the latest reason and
// not the first. Six queries are made and no seventh.
TEST_F(ComponenteCTeTest, SeisVezes105FalhaComOUltimoMotivo) {
    adicionar(kChave1, 123);
    transporte_->respostas["/cteRecepcaoLote"] = {reciboRecebido()};
    transporte_->respostas["/cteRetRecepcao"] = {
        retornoLote(105, "Lote em processamento", ""),
        retornoLote(105, "Lote em processamento", ""),
        retornoLote(105, "Lote em processamento", ""),
        retornoLote(105, "Lote em processamento", ""),
        retornoLote(105, "Lote em processamento", ""),
        retornoLote(105, "Lote em processamento (ultima)", "")};
    const auto envio = respostaDe<ResultadoEnvio>([this] { return componente_.Enviar("42"); });
    EXPECT_EQ(envio.mensagem, "Lote em processamento (ultima)");
    EXPECT_EQ(transporte_->corpos("/cteRetRecepcao").size(), 6U);
    // The failure goes to the log as well, with the prefix ERRO.
    EXPECT_NE(log_.find("ERRO: Lote em processamento (ultima)"), std::string::npos);
    // The failure carries the answers as far as they went.
    EXPECT_EQ(envio.resultado.recepcao.retorno.cStat, 103);
    EXPECT_EQ(envio.resultado.retRecepcao.Recibo, "351000000012345");
    EXPECT_EQ(envio.resultado.retRecepcao.retorno.cStat, 105);
    EXPECT_EQ(envio.resultado.retRecepcao.retorno.xMotivo, "Lote em processamento (ultima)");
}

TEST_F(ComponenteCTeTest, StatusETMedDaRecepcaoDefinemAEsperaDoRecibo) {
    // Lets the tMed in the answers, given in seconds, set AguardarConsultaRet, which is in
    // milliseconds.
    componente_.Configuracoes.WebServices.AjustaAguardaConsultaRet = true;
    // The root of this 3.00 answer ends in a lower-case Cte, while the 4.00 answer further down
    // ends in CTe; both have to be recognised.
    transporte_->respostas["/cteStatusServicoCT"] = {fmt::format(
        "<retConsStatServCte xmlns=\"{}\" versao=\"3.00\"><tpAmb>2</tpAmb><verAplic>SP-1"
        "</verAplic><cStat>107</cStat><xMotivo>Servico em Operacao</xMotivo><cUF>35</cUF>"
        "<dhRecbto>2026-12-14T10:20:30-03:00</dhRecbto><tMed>3</tMed></retConsStatServCte>",
        kNS)};
    const ResultadoStatusServico status = componente_.ConsultarStatusServico();
    EXPECT_EQ(status.retorno.cStat, 107);
    EXPECT_EQ(status.retorno.xMotivo, "Servico em Operacao");
    EXPECT_EQ(status.retorno.tMed, 3);
    // 3 seconds of tMed become 3000 ms.
    EXPECT_EQ(componente_.Configuracoes.WebServices.AguardarConsultaRet, 3000);
    EXPECT_EQ(status.Msg, "Servico em Operacao\r\n");
    validoNoSchema(transporte_->corpos("/cteStatusServicoCT")[0], "consStatServCTe_v3.00.xsd");

    adicionar(kChave1, 123);
    transporte_->respostas["/cteRecepcaoLote"] = {reciboRecebido()};
    // Processed at the first query, so a single wait is recorded, the one before that query.
    transporte_->respostas["/cteRetRecepcao"] = {retornoLote(
        104, "Lote processado", protocolo(kChave1, 100, "Autorizado", "135260000000001"))};
    EXPECT_EQ(componente_.Enviar("43").retRecepcao.protocolos.Protocolo, "135260000000001");
    // The reception's own tMed (1 s) is fresher than the status service's.
    EXPECT_EQ(pausas_, std::vector<int>{1000});
}

// Asks about a receipt with no CT-e in the list: the protocols are read for both keys and
// returned, and the message is just the reason of the lot.
TEST_F(ComponenteCTeTest, ConsultaDoReciboTrazOProtocoloDeCadaChave) {
    transporte_->respostas["/cteRetRecepcao"] = {
        retornoLote(104, "Lote processado",
                    protocolo(kChave1, 100, "Autorizado o uso do CT-e", "135260000000001") +
                        protocolo(kChave2, 110, "Uso denegado", "135260000000002"))};
    const ResultadoRecibo recibo = componente_.ConsultarRecibo("351000000012345");
    EXPECT_EQ(recibo.Recibo, "351000000012345");
    EXPECT_EQ(recibo.retorno.cStat, 104);
    EXPECT_EQ(recibo.Msg, "Lote processado");
    // Fatal on purpose: the lines below index the vector and must not run if it is shorter.
    ASSERT_EQ(recibo.retorno.ProtCTe.size(), 2U);
    EXPECT_EQ(recibo.retorno.ProtCTe[0].infProt.chCTe, kChave1);
    EXPECT_EQ(recibo.retorno.ProtCTe[0].infProt.nProt, "135260000000001");
    EXPECT_EQ(recibo.retorno.ProtCTe[1].infProt.chCTe, kChave2);
    // A denial comes with a protocol too and is kept like an authorisation; it is up to the caller
    // to look at its status.
    EXPECT_EQ(recibo.retorno.ProtCTe[1].infProt.cStat, 110);
    validoNoSchema(transporte_->corpos("/cteRetRecepcao")[0], "consReciCTe_v3.00.xsd");
}

TEST_F(ComponenteCTeTest, StatusSemRespostaTemOTextoDoServico) {
    // Makes the transport throw, so no answer is scripted for this service.
    transporte_->falha = "Timeout - Não foi possível obter a resposta do servidor";
    const auto status =
        respostaDe<ResultadoStatusServico>([this] { return componente_.ConsultarStatusServico(); });
    // The text of the transport comes last, after the name of the service and the advice to try
    // again.
    EXPECT_EQ(status.mensagem,
              "WebService Consulta Status serviço:\r\n- Inativo ou Inoperante tente novamente."
              "\r\nTimeout - Não foi possível obter a resposta do servidor");
    EXPECT_EQ(status.resultado.retorno.cStat, 0);  // nothing was answered
    // A failure must put the status back to idle just as a success does.
    EXPECT_EQ(componente_.Status(), StatusCTe::stCTeIdle);
}

// An event as it comes nested in the answer to a consultation. It declares no namespace of its
// own, having inherited that of the answer. The Id ends in the sequence with two digits: sequence
// 1 gives 110110, the key and then 01.
std::string eventoProcessado(int seq, const char* nProt) {
    return fmt::format(
        "<procEventoCTe versao=\"3.00\"><eventoCTe versao=\"3.00\"><infEvento "
        "Id=\"ID110110{0}{1:02d}\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb><CNPJ>11222333000181"
        "</CNPJ><chCTe>{0}</chCTe><dhEvento>2026-12-14T11:00:00-03:00</dhEvento><tpEvento>"
        "110110</tpEvento><nSeqEvento>{1}</nSeqEvento><detEvento versaoEvento=\"3.00\">"
        "<evCCeCTe><descEvento>Carta de Correcao</descEvento></evCCeCTe></detEvento>"
        "</infEvento></eventoCTe><retEventoCTe versao=\"3.00\"><infEvento><tpAmb>2</tpAmb>"
        "<cStat>135</cStat><xMotivo>Evento registrado</xMotivo><chCTe>{0}</chCTe><tpEvento>"
        "110110</tpEvento><nSeqEvento>{1}</nSeqEvento><dhRegEvento>2026-12-15T08:00:00-03:00"
        "</dhRegEvento><nProt>{2}</nProt></infEvento></retEventoCTe></procEventoCTe>",
        kChave1, seq, nProt);
}

// Consultar without a key asks about the CT-e in the list. The answer brings the protocol and two
// correction letters, and leaves a combined document, the processed CT-e and one file per event.
TEST_F(ComponenteCTeTest, ConsultaComDoisEventosGravaCombinadoEEventos) {
    adicionar(kChave1, 123);
    transporte_->respostas["/cteConsultaCT"] = {fmt::format(
        "<retConsSitCTe xmlns=\"{}\" versao=\"3.00\"><tpAmb>2</tpAmb><verAplic>SP-1</verAplic>"
        "<cStat>100</cStat><xMotivo>Autorizado o uso do CT-e</xMotivo><cUF>35</cUF>{}{}{}"
        "</retConsSitCTe>",
        kNS, protocolo(kChave1, 100, "Autorizado o uso do CT-e", "135260000000001"),
        eventoProcessado(1, "135260000000080"), eventoProcessado(2, "135260000000081"))};
    const ResultadoConsulta consulta = componente_.Consultar();
    validoNoSchema(transporte_->corpos("/cteConsultaCT")[0], "consSitCTe_v3.00.xsd");
    EXPECT_NE(transporte_->pedidos[0].Envelope.find("<cUF>35</cUF>"), std::string::npos);
    EXPECT_EQ(consulta.CTeChave, kChave1);
    EXPECT_EQ(consulta.retorno.cStat, 100);
    EXPECT_EQ(consulta.retorno.xMotivo, "Autorizado o uso do CT-e");
    EXPECT_EQ(consulta.protocolo.Protocolo, "135260000000001");
    EXPECT_EQ(consulta.retorno.protCTe.chCTe, kChave1);
    const std::string pasta = pasta_.str() + "/Docs/";
    // The file is the returned text with the XML declaration in front; RetCTeDFe itself has none.
    EXPECT_EQ(lerArquivo(pasta + kChave1 + "-CTeDFe.xml"),
              std::string(xml::kDeclaracaoUtf8) + consulta.RetCTeDFe);
    EXPECT_TRUE(std::filesystem::exists(pasta + kChave1 + "-cte.xml"));
    for (const char* seq : {"01", "02"}) {
        const std::string evento =
            lerArquivo(pasta + "110110" + kChave1 + seq + "-procEventoCTe.xml");
        // Cut out of the answer, the event loses the namespace it inherited, so the saved file
        // must declare it on its own root. This pins that declaration after versao.
        EXPECT_NE(evento.find("<procEventoCTe versao=\"3.00\" xmlns=\"http://www.portalfiscal"
                              ".inf.br/cte\"><eventoCTe"),
                  std::string::npos)
            << evento;
    }
}

// Asking by key drops the loaded documents, so a caller who still needs them has to keep them
// elsewhere. A status of 217 is an ordinary result here and raises nothing.
TEST_F(ComponenteCTeTest, ConsultaPorChaveEsvaziaALista) {
    adicionar(kChave1, 123);
    transporte_->respostas["/cteConsultaCT"] = {fmt::format(
        "<retConsSitCTe xmlns=\"{}\" versao=\"3.00\"><tpAmb>2</tpAmb><cStat>217</cStat>"
        "<xMotivo>Rejeicao: CT-e nao consta na base de dados da SEFAZ</xMotivo><cUF>35</cUF>"
        "</retConsSitCTe>",
        kNS)};
    const ResultadoConsulta consulta = componente_.Consultar(kChave2);
    EXPECT_EQ(componente_.Conhecimentos.Count(), 0U);
    EXPECT_EQ(consulta.CTeChave, kChave2);
    EXPECT_EQ(consulta.retorno.cStat, 217);
    EXPECT_EQ(consulta.retorno.xMotivo, "Rejeicao: CT-e nao consta na base de dados da SEFAZ");
    EXPECT_TRUE(consulta.protocolo.Protocolo.empty());
    // The list was emptied by the query above, so without a key there is nothing left to ask
    // about.
    EXPECT_EQ(mensagemDe([this] { componente_.Consultar(); }),
              "ERRO: Nenhum CT-e ou Chave Informada!");
}

// Only status 102 brings the voided range and its protocol; other statuses carry just the code and
// the reason.
std::string retornoInutilizacao(int cStat, const char* xMotivo) {
    return fmt::format(
        "<retInutCTe xmlns=\"{}\" versao=\"3.00\"><infInut><tpAmb>2</tpAmb><verAplic>SP-1"
        "</verAplic><cStat>{}</cStat><xMotivo>{}</xMotivo><cUF>35</cUF>{}</infInut>"
        "</retInutCTe>",
        kNS, cStat, xMotivo,
        cStat == 102 ? "<ano>26</ano><CNPJ>11222333000181</CNPJ><mod>57</mod><serie>1</serie>"
                       "<nCTIni>10</nCTIni><nCTFin>12</nCTFin><dhRecbto>2026-12-14T12:00:00-03:00"
                       "</dhRecbto><nProt>135260000000099</nProt>"
                     : "");
}

// sucesso tells whether the call must return normally; when false it must throw with xMotivo as
// its message.
struct CasoInutilizacao {
    int cStat;
    const char* xMotivo;
    bool sucesso;
};

// Joins the component fixture with GoogleTest's parameters; SetUp is inherited, so each case
// starts with a fresh component and folder.
class InutilizacaoComponenteTest : public ComponenteCTeTest,
                                   public ::testing::WithParamInterface<CasoInutilizacao> {};

// Status 682 says the same range was already asked for. The call fails, yet its processed document
// is built and saved like that of 102, so both cases share the file checks.
TEST_P(InutilizacaoComponenteTest, DocumentoProcessadoGravadoEm102E682) {
    transporte_->respostas["/cteInutilizacaoCT"] = {
        retornoInutilizacao(GetParam().cStat, GetParam().xMotivo)};
    const auto resposta = respostaDe<ResultadoInutilizacao>([this] {
        return componente_.Inutilizar("11.222.333/0001-81", "Falha no sistema de numeracao", 2026,
                                      1, 10, 12);
    });
    // "(nada)" is what respostaDe reports when nothing was thrown.
    EXPECT_EQ(resposta.mensagem, GetParam().sucesso ? "(nada)" : GetParam().xMotivo);
    const auto corpos = transporte_->corpos("/cteInutilizacaoCT");
    ASSERT_EQ(corpos.size(), 1U);
    validoNoSchema(corpos[0], "inutCTe_v3.00.xsd");
    EXPECT_TRUE(sefaz_testing::verificaComXmlsec1(corpos[0], "infInut"));
    const ResultadoInutilizacao& resultado = resposta.resultado;
    EXPECT_EQ(resultado.retorno.cStat, GetParam().cStat);
    EXPECT_EQ(resultado.retorno.xMotivo, GetParam().xMotivo);
    EXPECT_EQ(resultado.retorno.nProt, GetParam().sucesso ? "135260000000099" : "");
    // The Id is 35 for the state, then the CNPJ without punctuation, 57 for the model, 001 for the
    // series and the two numbers padded to nine digits, 000000010 and 000000012. The year takes no
    // part in it.
    EXPECT_EQ(resultado.ID, "ID351122233300018157001000000010000000012");
    // The file is named after the Id without its two letters.
    EXPECT_EQ(resultado.NomeArquivo,
              pasta_.str() + "/Docs/351122233300018157001000000010000000012-procInutCTe.xml");
    EXPECT_EQ(lerArquivo(resultado.NomeArquivo), resultado.XML_procInutCTe);
    if (GetParam().sucesso) {
        // The wrapper keeps the capital P other programs look for; apart from that name the
        // document is the official one.
        std::string oficial = resultado.XML_procInutCTe;
        for (const char* raiz : {"<ProcInutCTe", "</ProcInutCTe"}) {
            const std::size_t pos = oficial.find(raiz);
            ASSERT_NE(pos, std::string::npos);
            // Skips the bracket, or the bracket and the slash of the closing tag, to reach the
            // capital P. The schema knows the root by its lower-case name.
            oficial[pos + (raiz[1] == '/' ? 2 : 1)] = 'p';
        }
        validoNoSchema(oficial, "procInutCTe_v3.00.xsd");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Casos, InutilizacaoComponenteTest,
    ::testing::Values(CasoInutilizacao{102, "Inutilizacao de numero homologado", true},
                      CasoInutilizacao{682,
                                       "Rejeicao: Ja existe pedido de inutilizacao com a "
                                       "mesma faixa de inutilizacao",
                                       false}));

// The answer to an event. The reason is the same text whatever the status, so a test that scripts
// a rejection still sees "Evento registrado" in its message.
std::string retornoEvento(const char* chave, int tipo, int cStat) {
    return fmt::format(
        "<retEventoCTe xmlns=\"{}\" versao=\"3.00\"><infEvento Id=\"ID135260000000077\">"
        "<tpAmb>2</tpAmb><verAplic>SP-1</verAplic><cOrgao>35</cOrgao><cStat>{}</cStat>"
        "<xMotivo>Evento registrado e vinculado a CT-e</xMotivo><chCTe>{}</chCTe>"
        "<tpEvento>{}</tpEvento><xEvento>Evento</xEvento><nSeqEvento>1</nSeqEvento>"
        "<dhRegEvento>2026-12-14T11:00:05-03:00</dhRegEvento><nProt>135260000000077</nProt>"
        "</infEvento></retEventoCTe>",
        kNS, cStat, chave, tipo);
}

// nome becomes the suffix of the test's name, so it may hold only letters and digits.
struct CasoEvento {
    const char* nome;
    TipoEvento tipo;
};

class EventoComponenteTest : public ComponenteCTeTest,
                             public ::testing::WithParamInterface<CasoEvento> {};

// One run per event type, from the list to the saved file. The request and the processed event
// must pass their schemas with a signature that verifies.
TEST_P(EventoComponenteTest, EventoProcessadoGravado) {
    model::Conhecimento& doc = adicionar(kChave1, 123);
    // The cancellation carries this protocol; it is read from the held CT-e because the item
    // leaves its own empty.
    doc.CTe.procCTe.nProt = "135260000000001";
    EventoItem item;
    item.infEvento.tpEvento = GetParam().tipo;
    item.infEvento.chCTe = kChave1;
    item.infEvento.dhEvento = platform::encodeDateTime({2026, 12, 14, 11, 0, 0, 0});
    // Both the justification and the correction are filled for either type; the schema check of
    // the body shows that the writer takes just the part its type needs.
    item.infEvento.detEvento.xJust = "Erro na digitacao do valor do frete";
    item.infEvento.detEvento.infCorrecao = {{"ide", "natOp", "PRESTACAO DE SERVICO", 0}};
    componente_.Eventos.Evento.push_back(item);
    const int codigo = CodigoTipoEvento(GetParam().tipo);
    transporte_->respostas["/cteRecepcaoEvento"] = {retornoEvento(kChave1, codigo, 135)};

    const ResultadoEvento resposta = componente_.EnviarEvento(7);
    EXPECT_EQ(resposta.EventoRetorno.cStat, 135);
    EXPECT_EQ(resposta.Msg, "Evento registrado e vinculado a CT-e");
    ASSERT_EQ(resposta.EventoRetorno.retEvento.size(), 1U);
    EXPECT_EQ(resposta.EventoRetorno.retEvento[0].chCTe, kChave1);
    EXPECT_EQ(resposta.EventoRetorno.retEvento[0].nProt, "135260000000077");
    const PedidoSoap& pedido = transporte_->pedidos.at(0);
    // Found at position 0, so the envelope begins with the XML declaration and nothing comes
    // before it.
    EXPECT_EQ(pedido.Envelope.find("<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap12:Envelope"),
              0U);
    const std::string corpo = ConteudoElemento(pedido.Envelope, "cteDadosMsg");
    validoNoSchema(corpo, "eventoCTe_v3.00.xsd");
    EXPECT_TRUE(sefaz_testing::verificaComXmlsec1(corpo, "infEvento"));
    // Sequence 0 went out as 1; the emitter and protocol came from the held CT-e.
    const InfEvento& enviado = componente_.Eventos.Evento[0].infEvento;
    // The Id was written back to the item in the list: event code, key and sequence 01.
    EXPECT_EQ(enviado.Id, fmt::format("ID{}{}01", codigo, kChave1));
    EXPECT_NE(corpo.find("<CNPJ>11222333000181</CNPJ>"), std::string::npos);
    // The protocol belongs to a cancellation; a correction letter goes out without it.
    if (GetParam().tipo == TipoEvento::teCancelamento) {
        EXPECT_NE(corpo.find("<nProt>135260000000001</nProt>"), std::string::npos);
    }
    const RetInfEvento& resultado = componente_.Eventos.Evento[0].RetInfEvento;
    EXPECT_EQ(resultado.nProt, "135260000000077");
    EXPECT_EQ(resultado.NomeArquivo,
              fmt::format("{}/Docs/{}{}01-procEventoCTe.xml", pasta_.str(), codigo, kChave1));
    // The answer has no signature of its own here, so what is verified is the event's signature
    // inside the saved wrapper.
    const std::string processado = lerArquivo(resultado.NomeArquivo);
    validoNoSchema(processado, "procEventoCTe_v3.00.xsd");
    EXPECT_TRUE(sefaz_testing::verificaComXmlsec1(processado, "infEvento"));
}

INSTANTIATE_TEST_SUITE_P(Casos, EventoComponenteTest,
                         ::testing::Values(CasoEvento{"Cancelamento", TipoEvento::teCancelamento},
                                           CasoEvento{"CartaCorrecao", TipoEvento::teCCe}),
                         [](const auto& caso) { return std::string(caso.param.nome); });

// Each step of the event send leaves its part: the written event, its signature, the answer and
// the answer applied to the event of the list.
TEST_F(ComponenteCTeTest, EnvioDeEventoPassoAPasso) {
    // The event below names no key, so the key and the protocol have to come from this single
    // loaded CT-e.
    adicionar(kChave1, 123).CTe.procCTe.nProt = "135260000000001";
    EventoItem item;
    item.infEvento.tpEvento = TipoEvento::teCancelamento;
    item.infEvento.dhEvento = platform::encodeDateTime({2026, 12, 14, 11, 0, 0, 0});
    item.infEvento.detEvento.xJust = "Erro na digitacao do valor do frete";
    componente_.Eventos.Evento.push_back(item);
    transporte_->respostas["/cteRecepcaoEvento"] = {retornoEvento(kChave1, 110111, 135)};

    // Fills the gaps of the event in the list and writes its XML, but neither signs nor sends:
    // assinado is still empty and no request has gone out.
    EventoPreparado evento = componente_.PrepararEvento(5);
    // A reference into the list, so the checks further down see what the later steps write there.
    const InfEvento& lista = componente_.Eventos.Evento[0].infEvento;
    EXPECT_EQ(lista.chCTe, kChave1);
    EXPECT_EQ(lista.detEvento.nProt, "135260000000001");
    EXPECT_EQ(componente_.Eventos.idLote, "5");
    // A sequence left at 0 is written as 1, which gives the final 01.
    EXPECT_EQ(evento.escrito.Id, std::string("ID110111") + kChave1 + "01");
    EXPECT_EQ(evento.versao, "3.00");
    EXPECT_TRUE(evento.assinado.empty());
    EXPECT_TRUE(transporte_->pedidos.empty());

    componente_.AssinarEvento(evento);
    EXPECT_TRUE(sefaz_testing::verificaComXmlsec1(evento.assinado, "infEvento"));
    // A schema problem would be told in the log, so the absence of its text is what shows that the
    // event passed.
    componente_.ValidarEvento(evento);
    EXPECT_EQ(log_.find("Evento inválido"), std::string::npos) << log_;
    // Until it is transmitted, the Id exists in the prepared event alone; the item in the list
    // gets it at the next step.
    EXPECT_TRUE(lista.Id.empty());

    ResultadoEvento resposta = componente_.TransmitirEvento(evento);
    EXPECT_EQ(lista.Id, evento.escrito.Id);
    // What leaves is exactly the signed text, byte for byte; writing it anew would risk breaking
    // the signature.
    EXPECT_EQ(transporte_->corpos("/cteRecepcaoEvento"), std::vector<std::string>{evento.assinado});
    EXPECT_EQ(resposta.EventoRetorno.cStat, 135);
    // The answer has been read but not yet applied, so the item has no protocol until
    // AplicarRetornoEvento runs.
    EXPECT_TRUE(componente_.Eventos.Evento[0].RetInfEvento.nProt.empty());

    componente_.AplicarRetornoEvento(evento, resposta);
    const RetInfEvento& aplicado = componente_.Eventos.Evento[0].RetInfEvento;
    EXPECT_EQ(aplicado.nProt, "135260000000077");
    EXPECT_EQ(aplicado.cStat, 135);
    // The processed event, which joins the request and its answer, was already built during
    // transmission; applying the answer copies it to the item.
    EXPECT_EQ(aplicado.XML, resposta.EventoRetorno.retEvento[0].XML);
    EXPECT_NE(aplicado.XML.find("<procEventoCTe"), std::string::npos);
}

// Three ways an event leaves nothing behind: an answer about another key, a rejection, and a key
// that is not loaded.
TEST_F(ComponenteCTeTest, EventoRejeitadoOuDeOutraChaveNaoGravaNada) {
    adicionar(kChave1, 123).CTe.procCTe.nProt = "135260000000001";
    EventoItem item;
    item.infEvento.tpEvento = TipoEvento::teCancelamento;
    item.infEvento.chCTe = kChave1;
    item.infEvento.detEvento.xJust = "Erro na digitacao do valor do frete";
    componente_.Eventos.Evento.push_back(item);
    // The status is one of success but the key is not the event's, so the answer must not be taken
    // as its registration. The call does not throw either.
    transporte_->respostas["/cteRecepcaoEvento"] = {retornoEvento(kChave2, 110111, 135)};
    componente_.EnviarEvento(1);
    EXPECT_TRUE(componente_.Eventos.Evento[0].RetInfEvento.NomeArquivo.empty());
    // Not even the folder is created, which a mere check for the file would miss.
    EXPECT_FALSE(std::filesystem::exists(pasta_.str() + "/Docs"));

    // Status 573 refuses the event: the call throws the reason, and the result still carries the
    // answer with its status.
    transporte_->respostas["/cteRecepcaoEvento"] = {retornoEvento(kChave1, 110111, 573)};
    const auto recusado =
        respostaDe<ResultadoEvento>([this] { return componente_.EnviarEvento(2); });
    EXPECT_EQ(recusado.mensagem, "Evento registrado e vinculado a CT-e");
    EXPECT_EQ(recusado.resultado.EventoRetorno.cStat, 573);
    ASSERT_EQ(recusado.resultado.EventoRetorno.retEvento.size(), 1U);
    EXPECT_EQ(recusado.resultado.EventoRetorno.retEvento[0].cStat, 573);
    EXPECT_FALSE(std::filesystem::exists(pasta_.str() + "/Docs"));

    // The list holds the first key only, so the event is stopped before anything is sent for it.
    componente_.Eventos.Evento[0].infEvento.chCTe = kChave2;
    EXPECT_EQ(mensagemDe([this] { componente_.EnviarEvento(3); }),
              std::string("Não existe CTe com a chave [") + kChave2 + "] carregado");
}

// Neither the event nor the CT-e has a protocol, so the component first asks the authority about
// the key. Should that not find the CT-e, its reason ends the send and no event goes out.
TEST_F(ComponenteCTeTest, CancelamentoSemProtocoloConsultaAChaveSemPerderALista) {
    adicionar(kChave1, 123);
    EventoItem item;
    item.infEvento.tpEvento = TipoEvento::teCancelamento;
    item.infEvento.detEvento.xJust = "Erro na digitacao do valor do frete";
    componente_.Eventos.Evento.push_back(item);
    transporte_->respostas["/cteConsultaCT"] = {fmt::format(
        "<retConsSitCTe xmlns=\"{}\" versao=\"3.00\"><tpAmb>2</tpAmb><cStat>217</cStat>"
        "<xMotivo>Rejeicao: CT-e nao consta na base de dados da SEFAZ</xMotivo><cUF>35</cUF>"
        "</retConsSitCTe>",
        kNS)};
    // No answer is scripted for the event service yet; reaching it would throw from at() with
    // another message.
    EXPECT_EQ(mensagemDe([this] { componente_.EnviarEvento(1); }),
              "Rejeicao: CT-e nao consta na base de dados da SEFAZ");

    transporte_->respostas["/cteConsultaCT"] = {
        fmt::format("<retConsSitCTe xmlns=\"{}\" versao=\"3.00\"><tpAmb>2</tpAmb><cStat>100</cStat>"
                    "<xMotivo>Autorizado o uso do CT-e</xMotivo><cUF>35</cUF>{}</retConsSitCTe>",
                    kNS, protocolo(kChave1, 100, "Autorizado o uso do CT-e", "135260000000001"))};
    // Now the consultation brings a protocol, and the event is sent with it.
    transporte_->respostas["/cteRecepcaoEvento"] = {retornoEvento(kChave1, 110111, 135)};
    componente_.EnviarEvento(2);
    // Unlike a consultation by key made by the caller, this internal one keeps the loaded CT-e,
    // which the event still needs.
    EXPECT_EQ(componente_.Conhecimentos.Count(), 1U);
    EXPECT_NE(
        transporte_->corpos("/cteRecepcaoEvento").back().find("<nProt>135260000000001</nProt>"),
        std::string::npos);
}

// Reads a saved event back into the list, ready to be sent or printed from its fields.
TEST_F(ComponenteCTeTest, EventoGuardadoCarregadoNaLista) {
    EXPECT_TRUE(componente_.LerEventoDeTexto(fixture("evento_cancelamento.xml")));
    ASSERT_EQ(componente_.Eventos.Evento.size(), 1U);
    const InfEvento& evento = componente_.Eventos.Evento[0].infEvento;
    // 110111, then the 44 digits of the key, then the sequence 01.
    EXPECT_EQ(evento.Id, "ID1101113526121122233300018157001000000123112345678801");
    EXPECT_EQ(evento.tpEvento, TipoEvento::teCancelamento);
    EXPECT_EQ(evento.cOrgao, 35);
    EXPECT_EQ(evento.CNPJ, "11222333000181");
    EXPECT_EQ(evento.detEvento.nProt, "135260000000001");
    EXPECT_EQ(evento.detEvento.xJust, "Erro na digitacao do valor do frete");
    // The text is kept as it was read, not written again from the fields.
    EXPECT_EQ(componente_.Eventos.XMLOriginal, fixture("evento_cancelamento.xml"));
}

// Mistakes found before any request: an empty list of CT-e, an empty list of events, and a
// document for an environment other than the configured one.
TEST_F(ComponenteCTeTest, ErrosAntesDeEnviar) {
    EXPECT_EQ(mensagemDe([this] { componente_.Enviar("1"); }),
              "ERRO: Nenhum CT-e adicionado ao Lote");
    EXPECT_EQ(mensagemDe([this] { componente_.EnviarEvento(1); }),
              "ERRO: Nenhum Evento adicionado ao Lote");
    // Changes the model alone, while the signed XML still says homologation; the comparison goes
    // by the model.
    adicionar(kChave1, 123).CTe.ide.tpAmb = model::TipoAmbiente::taProducao;
    EXPECT_EQ(mensagemDe([this] { componente_.Enviar("1"); }),
              "Ambiente do XML (tpAmb) é diferente do configurado no Componente "
              "(Configuracoes.WebServices.Ambiente)");
    EXPECT_TRUE(transporte_->pedidos.empty());
}

// ---- layout 4.00 ----

// What the authority gets in a 4.00 reception: the base64 of the gzip of the document.
std::string descompactado(const std::string& base64) {
    // Base64 gives three bytes for every four characters, so a buffer as long as the text is more
    // than enough.
    std::string binario(base64.size(), '\0');
    const int decodificados = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(binario.data()),
                                              reinterpret_cast<const unsigned char*>(base64.data()),
                                              static_cast<int>(base64.size()));
    EXPECT_GT(decodificados, 2);
    // EVP_DecodeBlock counts the padding as decoded zero bytes: four characters ending in one
    // equals sign give 3, of which 2 are data. One byte is cut for each sign, or the stream would
    // end in stray zeros.
    binario.resize(static_cast<std::size_t>(decodificados) - (base64.ends_with("==")  ? 2
                                                              : base64.ends_with("=") ? 1
                                                                                      : 0));
    EXPECT_EQ(binario.substr(0, 2), "\x1f\x8b");  // gzip, not a bare deflate stream
    z_stream fluxo{};
    // 15 is the largest window and the added 16 makes zlib expect a gzip header and trailer.
    EXPECT_EQ(inflateInit2(&fluxo, 15 + 16), Z_OK);
    fluxo.next_in = reinterpret_cast<Bytef*>(binario.data());
    fluxo.avail_in = static_cast<uInt>(binario.size());
    std::string texto;
    char bloco[16384];
    int resultado = Z_OK;
    // inflate answers Z_OK while there is more to do and Z_STREAM_END when the gzip trailer has
    // been checked. Anything else, such as a truncated stream, also ends the loop and is caught by
    // the check after it.
    while (resultado == Z_OK) {
        fluxo.next_out = reinterpret_cast<Bytef*>(bloco);
        fluxo.avail_out = sizeof bloco;
        resultado = inflate(&fluxo, Z_NO_FLUSH);
        // avail_out is what was left unused, so the difference is what this round produced.
        texto.append(bloco, sizeof bloco - fluxo.avail_out);
    }
    EXPECT_EQ(resultado, Z_STREAM_END);
    inflateEnd(&fluxo);
    return texto;
}

// A 4.00 protocol with a fixed number; the key and the status vary by test.
std::string protocolo400(const std::string& chave, int cStat, const char* xMotivo) {
    return fmt::format(
        "<protCTe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP-4</verAplic>"
        "<chCTe>{}</chCTe><dhRecbto>2026-12-14T10:21:00-03:00</dhRecbto>"
        "<nProt>135260000000099</nProt><digVal>abc=</digVal><cStat>{}</cStat>"
        "<xMotivo>{}</xMotivo></infProt></protCTe>",
        chave, cStat, xMotivo);
}

// The synchronous answer. The root is retCTe or, for the OS model, retCTeOS; an empty protocol
// stands for a message refused as a whole.
std::string retornoSinc(const char* raiz, int cStat, const char* xMotivo,
                        const std::string& protocolo) {
    return fmt::format(
        "<{0} xmlns=\"{1}\" versao=\"4.00\"><tpAmb>2</tpAmb><cUF>35</cUF>"
        "<verAplic>SP-4</verAplic><cStat>{2}</cStat><xMotivo>{3}</xMotivo>{4}</{0}>",
        raiz, kNS, cStat, xMotivo, protocolo);
}

// The same component switched to layout 4.00, where a CT-e is sent alone and answered in the same
// connection. Its documents are written from the model and signed by the send itself, not added
// already signed.
class Leiaute400Test : public ComponenteCTeTest {
  protected:
    void SetUp() override {
        // The base set-up has to run first, since it fills the version and the schema folder that
        // are replaced just below.
        ComponenteCTeTest::SetUp();
        componente_.Configuracoes.Arquivos.PathSchemas = pastaV400().string();
        componente_.Configuracoes.Geral.VersaoDF = VersaoCTe::ve400;
    }

    // The 4.00 schemas sit in a folder beside the 3.00 ones.
    static std::filesystem::path pastaV400() {
        return sefaz_testing::pastaSchemas().parent_path() / "V400";
    }

    bool validoNoPacote400(const std::string& xml, const char* arquivo) {
        std::string mensagem;
        const bool valido = ValidarXml(xml, (pastaV400() / arquivo).string(), mensagem);
        EXPECT_TRUE(valido) << arquivo << ": " << mensagem;
        return valido;
    }

    // A CT-e 4.00 of the test company, in homologation, as the writer makes it.
    model::Conhecimento& adicionar400(model::CTe cte) {
        model::Conhecimento& doc = componente_.Conhecimentos.Add();
        doc.CTe = std::move(cte);
        doc.CTe.ide.tpAmb = model::TipoAmbiente::taHomologacao;
        doc.CTe.emit.CNPJ = "11222333000181";  // the test certificate's company
        cte_exemplos::leiaute400(doc.CTe);
        // The first writing is done for the key it leaves in the Id. The QR code needs that key,
        // and the document needs the QR code, so it is written a second time below.
        xml::CTeW(doc.CTe).GerarXml();
        // substr(3) drops the letters CTe and leaves the 44-digit key.
        doc.CTe.infCTeSupl.qrCodCTe =
            cte_exemplos::qrCodeHomologacaoSP(doc.CTe.infCTe.Id.substr(3));
        xml::CTeW escritor(doc.CTe);
        EXPECT_TRUE(escritor.GerarXml());
        // Unsigned: XMLAssinado stays empty until the send fills it.
        doc.XMLOriginal = escritor.gerador.ArquivoFormatoXML;
        return doc;
    }

    std::string chave(const model::Conhecimento& doc) const { return doc.CTe.infCTe.Id.substr(3); }
};

// One CT-e, sent alone and compressed to the synchronous service, comes back with its protocol:
// the result fields are the ones a processed lot fills, the processed document is 4.00.
TEST_F(Leiaute400Test, EnviaUmCTeSincronoEGravaOProcessado) {
    // Needed for the request and answer files checked at the end, which the base set-up turns off.
    componente_.Configuracoes.Geral.Salvar = true;
    model::Conhecimento& doc = adicionar400(cte_exemplos::cteRodoviario());
    transporte_->respostas["/cteRecepcao"] = {
        retornoSinc("retCTe", 100, "Autorizado o uso do CT-e",
                    protocolo400(chave(doc), 100, "Autorizado o uso do CT-e"))};

    const ResultadoEnvio envio = componente_.Enviar("42");

    ASSERT_EQ(transporte_->pedidos.size(), 1U);
    const PedidoSoap& pedido = transporte_->pedidos[0];
    EXPECT_EQ(pedido.URL,
              "https://homologacao.nfe.fazenda.sp.gov.br/CTeWS/WS/CTeRecepcaoSincV4.asmx");
    EXPECT_EQ(pedido.SoapAction,
              "http://www.portalfiscal.inf.br/cte/wsdl/CTeRecepcaoSincV4/cteRecepcao");
    // In SOAP 1.2 the action travels as a parameter of the content type, so it has to be repeated
    // there.
    EXPECT_EQ(pedido.MimeType,
              "application/soap+xml; charset=utf-8; "
              "action=\"http://www.portalfiscal.inf.br/cte/wsdl/CTeRecepcaoSincV4/cteRecepcao\"");
    // Layout 4.00 has no SOAP header, where 3.00 put the state and the version.
    EXPECT_EQ(pedido.Envelope.find("Header"), std::string::npos);
    EXPECT_EQ(pedido.Envelope.find("cteCabecMsg"), std::string::npos);
    EXPECT_NE(
        pedido.Envelope.find(
            "<cteDadosMsg xmlns=\"http://www.portalfiscal.inf.br/cte/wsdl/CTeRecepcaoSincV4\">"),
        std::string::npos);
    const std::string enviado = descompactado(transporte_->corpos("/cteRecepcao").at(0));
    // What was compressed is the signed CT-e element alone, without an XML declaration. Comparing
    // inside EXPECT_TRUE keeps a failure from printing two whole documents.
    EXPECT_TRUE(enviado == TrechoElemento(doc.XMLAssinado, "CTe"));
    validoNoPacote400(enviado, "cte_v4.00.xsd");
    EXPECT_TRUE(sefaz_testing::verificaComXmlsec1(enviado, "infCte"));

    EXPECT_EQ(envio.recepcao.Lote, "42");
    EXPECT_EQ(envio.recepcao.retorno.cStat, 100);
    EXPECT_EQ(envio.recepcao.retorno.xMotivo, "Autorizado o uso do CT-e");
    EXPECT_NE(envio.recepcao.retorno.dhRecbto, 0);
    // There is no receipt in a synchronous answer, yet retRecepcao is filled with the status and
    // the protocol, so callers read the outcome in the same place for both layouts.
    EXPECT_EQ(envio.retRecepcao.Recibo, "");
    EXPECT_EQ(envio.retRecepcao.retorno.cStat, 100);
    EXPECT_EQ(envio.retRecepcao.protocolos.ChaveCTe, chave(doc));
    EXPECT_EQ(envio.retRecepcao.protocolos.Protocolo, "135260000000099");
    EXPECT_EQ(envio.retRecepcao.protocolos.cStat, 100);
    EXPECT_TRUE(doc.Confirmado());
    EXPECT_EQ(doc.CTe.procCTe.nProt, "135260000000099");

    const std::string pasta = pasta_.str() + "/Docs/";
    const std::string processado = lerArquivo(pasta + chave(doc) + "-cte.xml");
    // As in 3.00, the file and XMLOriginal are the same processed text after authorisation.
    EXPECT_EQ(processado, doc.XMLOriginal);
    EXPECT_NE(processado.find("<cteProc versao=\"4.00\""), std::string::npos);
    validoNoPacote400(processado, "procCTe_v4.00.xsd");
    EXPECT_TRUE(sefaz_testing::verificaComXmlsec1(processado, "infCte"));
    // The request kept as it was before compression, the answer as it came.
    EXPECT_TRUE(SemDeclaracao(lerArquivo(pasta + "42-env-cte.xml")) == enviado);
    // The request and answer files are named after the lot number given to Enviar, and the
    // processed document after the key.
    EXPECT_NE(lerArquivo(pasta + "42-ret-cte.xml").find("<retCTe"), std::string::npos);
}

// The answers that authorise nothing: a rejection of the CT-e (with its protocol), of the
// message (without one), a denial; none is a success and each tells its reason.
TEST_F(Leiaute400Test, RespostasQueNaoAutorizam) {
    // One refused answer and what must follow: the message, the status left in the CT-e and
    // whether a processed document is saved.
    struct Caso {
        int cStat;
        int cStatProtocolo;  // 0: no protocol in the answer
        const char* xMotivo;
        std::string mensagem;
        bool processadoGravado;
    };
    // With a protocol the message names the document, its status and the reason (123->539-...);
    // without one the reason stands alone. A denial throws like the others, but it is a final
    // decision with a protocol, so its processed document is saved.
    const std::vector<Caso> casos = {
        {539, 539, "Rejeicao: Duplicidade de CT-e", "123->539-Rejeicao: Duplicidade de CT-e",
         false},
        {214, 0, "Rejeicao: Tamanho da mensagem excedeu o limite estabelecido",
         "Rejeicao: Tamanho da mensagem excedeu o limite estabelecido", false},
        {244, 0, "Rejeicao: Falha na descompactacao da area de dados",
         "Rejeicao: Falha na descompactacao da area de dados", false},
        {110, 110, "Uso Denegado", "123->110-Uso Denegado", true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.cStat);
        // A 4.00 send takes a single CT-e, so the one from the previous case has to go.
        componente_.Conhecimentos.Clear();
        // The cases may write to the same file name; a document left by an earlier one would upset
        // the check that none was saved.
        std::filesystem::remove_all(pasta_.str() + "/Docs");
        model::Conhecimento& doc = adicionar400(cte_exemplos::cteRodoviario());
        // Changed in the model after the XML was written: the number in the message comes from the
        // model, while the document that is sent keeps its own.
        doc.CTe.ide.nCT = 123;
        transporte_->respostas["/cteRecepcao"] = {
            retornoSinc("retCTe", caso.cStat, caso.xMotivo,
                        caso.cStatProtocolo == 0
                            ? ""
                            : protocolo400(chave(doc), caso.cStatProtocolo, caso.xMotivo))};
        const auto envio = respostaDe<ResultadoEnvio>([this] { return componente_.Enviar("7"); });
        EXPECT_NE(envio.mensagem.find(caso.mensagem), std::string::npos) << envio.mensagem;
        EXPECT_EQ(envio.resultado.retRecepcao.retorno.cStat, caso.cStat);
        EXPECT_EQ(envio.resultado.recepcao.retorno.xMotivo, caso.xMotivo);
        EXPECT_FALSE(doc.Confirmado());
        // Stays 0 when the answer had no protocol: the status of a refused message is not put down
        // as the CT-e's own.
        EXPECT_EQ(doc.CTe.procCTe.cStat, caso.cStatProtocolo);
        EXPECT_EQ(std::filesystem::exists(pasta_.str() + "/Docs/" + chave(doc) + "-cte.xml"),
                  caso.processadoGravado);
    }
}

// The protocol decides whatever status the answer opens with (an authoriser may open with its
// processing status, as a lot's answer did).
TEST_F(Leiaute400Test, ProtocoloDecideQualquerQueSejaOStatusDaResposta) {
    model::Conhecimento& doc = adicionar400(cte_exemplos::cteRodoviario());
    // The answer opens with 104, which by itself authorises nothing, and its protocol says 100.
    // Both are kept apart in the result, and the CT-e counts as confirmed by the protocol.
    transporte_->respostas["/cteRecepcao"] = {
        retornoSinc("retCTe", 104, "Lote processado",
                    protocolo400(chave(doc), 100, "Autorizado o uso do CT-e"))};
    const ResultadoEnvio envio = componente_.Enviar("3");
    EXPECT_EQ(envio.retRecepcao.retorno.cStat, 104);
    EXPECT_EQ(envio.retRecepcao.protocolos.cStat, 100);
    EXPECT_TRUE(doc.Confirmado());
}

// The limit counts the document the authority decompresses: one above it never leaves, however
// small its compressed form.
TEST_F(Leiaute400Test, DocumentoAcimaDoLimiteNaoSai) {
    model::Conhecimento& doc = adicionar400(cte_exemplos::cteRodoviario());
    // The test signs before the component does, so it has to choose the certificate itself.
    componente_.SSL.NumeroSerie = sefaz_testing::certificadoEmpresa().NumeroSerie;
    // Signed first and enlarged afterwards. The send must use this XMLAssinado as it stands;
    // signing anew from XMLOriginal would lose the added text and the limit would not be reached.
    AssinarConhecimento(doc, doc.XMLOriginal, componente_.SSL);
    // A comment the schemas ignore, which compresses to almost nothing.
    doc.XMLAssinado.insert(doc.XMLAssinado.rfind("</CTe>"),
                           "<!--" + std::string(kMaximoDadosMsg, 'x') + "-->");
    // The comment alone is as long as the limit, so the document around it takes the total over
    // it.
    const std::string mensagem = mensagemDe([this] { componente_.Enviar("1"); });
    EXPECT_TRUE(
        mensagem.starts_with("Tamanho do XML de Dados superior a 500 Kbytes. Tamanho atual: "))
        << mensagem;
    EXPECT_TRUE(transporte_->pedidos.empty());
}

// Model 67 goes to the CT-e OS service and reads retCTeOS; the processed document is cteOSProc.
TEST_F(Leiaute400Test, CTeOSVaiAoServicoProprio) {
    // Set before the send, as the model decides which service, which answer root and which wrapper
    // are used.
    componente_.Configuracoes.Geral.ModeloDF = ModeloCTe::moCTeOS;
    model::Conhecimento& doc = adicionar400(cte_exemplos::cteOS());
    transporte_->respostas["/cteRecepcaoOS"] = {
        retornoSinc("retCTeOS", 100, "Autorizado o uso do CT-e",
                    protocolo400(chave(doc), 100, "Autorizado o uso do CT-e"))};
    const ResultadoEnvio envio = componente_.Enviar("9");
    ASSERT_EQ(transporte_->pedidos.size(), 1U);
    EXPECT_EQ(transporte_->pedidos[0].SoapAction,
              "http://www.portalfiscal.inf.br/cte/wsdl/CTeRecepcaoOSV4/cteRecepcaoOS");
    const std::string enviado = descompactado(transporte_->corpos("/cteRecepcaoOS").at(0));
    validoNoPacote400(enviado, "cteOS_v4.00.xsd");
    EXPECT_EQ(envio.retRecepcao.protocolos.cStat, 100);
    EXPECT_TRUE(doc.Confirmado());
    EXPECT_NE(doc.XMLOriginal.find("<cteOSProc versao=\"4.00\""), std::string::npos);
    validoNoPacote400(doc.XMLOriginal, "procCTeOS_v4.00.xsd");
}

// 4.00 has no lot, receipt query or voiding: said plainly, nothing sent.
TEST_F(Leiaute400Test, SemLoteSemReciboSemInutilizacao) {
    adicionar400(cte_exemplos::cteRodoviario());
    // The second CT-e makes the list too long for 4.00; the number is changed in the model just to
    // tell the two apart.
    adicionar400(cte_exemplos::cteRodoviario()).CTe.ide.nCT = 2;
    EXPECT_EQ(mensagemDe([this] { componente_.Enviar("1"); }),
              "ERRO: No leiaute 4.00 cada CT-e é enviado sozinho (não há lote). Quantidade "
              "atual: 2");
    // The refusal depends on the configured version alone, so even a well-formed receipt number is
    // not sent.
    EXPECT_EQ(mensagemDe([this] { componente_.ConsultarRecibo("351000000012345"); }),
              "O leiaute 4.00 não tem o serviço de consulta de recibo: o CT-e é autorizado na "
              "mesma conexão em que é enviado.");
    EXPECT_EQ(mensagemDe([this] {
                  componente_.Inutilizar("11222333000181", "Numeracao pulada por erro", 26, 1, 5,
                                         6);
              }),
              "O leiaute 4.00 não tem o serviço de inutilização de numeração.");
    EXPECT_TRUE(transporte_->pedidos.empty());
}

// Status and consultation speak their 4.00 forms (the status names its state) and read the
// 4.00 answers.
TEST_F(Leiaute400Test, StatusEConsultaNasFormas400) {
    transporte_->respostas["/cteStatusServicoCT"] = {fmt::format(
        "<retConsStatServCTe xmlns=\"{}\" versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP-4"
        "</verAplic><cStat>107</cStat><xMotivo>Servico em Operacao</xMotivo><cUF>35</cUF>"
        "<dhRecbto>2026-12-14T10:00:00-03:00</dhRecbto><tMed>1</tMed></retConsStatServCTe>",
        kNS)};
    const ResultadoStatusServico status = componente_.ConsultarStatusServico();
    EXPECT_EQ(status.retorno.cStat, 107);
    EXPECT_EQ(status.retorno.cUF, 35);
    const PedidoSoap& pedidoStatus = transporte_->pedidos.at(0);
    EXPECT_EQ(pedidoStatus.SoapAction,
              "http://www.portalfiscal.inf.br/cte/wsdl/CTeStatusServicoV4/cteStatusServicoCT");
    EXPECT_EQ(pedidoStatus.Envelope.find("cteCabecMsg"), std::string::npos);
    const std::string pedidoSta = transporte_->corpos("/cteStatusServicoCT").at(0);
    // With no SOAP header to carry it, the state now goes in the body of the status request.
    EXPECT_NE(pedidoSta.find("<cUF>35</cUF>"), std::string::npos);
    validoNoPacote400(pedidoSta, "consStatServCTe_v4.00.xsd");

    // Takes a copy of the key, because the consultation by key below empties the list that holds
    // the CT-e.
    const std::string consultada = chave(adicionar400(cte_exemplos::cteRodoviario()));
    transporte_->respostas["/cteConsultaCT"] = {fmt::format(
        "<retConsSitCTe xmlns=\"{}\" versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP-4</verAplic>"
        "<cStat>100</cStat><xMotivo>Autorizado o uso do CT-e</xMotivo><cUF>35</cUF>{}"
        "</retConsSitCTe>",
        kNS, protocolo400(consultada, 100, "Autorizado o uso do CT-e"))};
    const ResultadoConsulta consulta = componente_.Consultar(consultada);
    EXPECT_EQ(consulta.retorno.cStat, 100);
    EXPECT_EQ(consulta.protocolo.Protocolo, "135260000000099");
    // The status request came first and is still recorded, so the consultation is the last one.
    EXPECT_EQ(transporte_->pedidos.back().SoapAction,
              "http://www.portalfiscal.inf.br/cte/wsdl/CTeConsultaV4/cteConsultaCT");
    validoNoPacote400(transporte_->corpos("/cteConsultaCT").at(0), "consSitCTe_v4.00.xsd");
}

// A 4.00 cancellation: its request and its processed event are 4.00, the signature verifies,
// and it goes to the 4.00 event service; an EPEC goes to the contingency authoriser's.
TEST_F(Leiaute400Test, EventoNaForma400) {
    model::Conhecimento& doc = adicionar400(cte_exemplos::cteRodoviario());
    doc.CTe.procCTe.nProt = "135260000000099";
    EventoItem item;
    item.infEvento.tpEvento = TipoEvento::teCancelamento;
    item.infEvento.dhEvento = platform::encodeDateTime({2026, 12, 14, 11, 0, 0, 0});
    item.infEvento.detEvento.xJust = "Erro na digitacao do valor do frete";
    componente_.Eventos.Evento.push_back(item);
    std::string retorno = retornoEvento(chave(doc).c_str(), 110111, 135);
    // 13 is the length of the version attribute; the 3.00 answer is reused with its version
    // changed, and its other elements stay the same.
    retorno.replace(retorno.find("versao=\"3.00\""), 13, "versao=\"4.00\"");
    transporte_->respostas["/cteRecepcaoEvento"] = {retorno};

    componente_.Configuracoes.Arquivos.Salvar = true;
    const ResultadoEvento resposta = componente_.EnviarEvento(3);
    EXPECT_EQ(resposta.EventoRetorno.cStat, 135);
    const PedidoSoap& pedido = transporte_->pedidos.at(0);
    EXPECT_EQ(pedido.URL,
              "https://homologacao.nfe.fazenda.sp.gov.br/CTeWS/WS/CTeRecepcaoEventoV4.asmx");
    EXPECT_EQ(pedido.SoapAction,
              "http://www.portalfiscal.inf.br/cte/wsdl/CTeRecepcaoEventoV4/cteRecepcaoEvento");
    EXPECT_EQ(pedido.Envelope.find("cteCabecMsg"), std::string::npos);
    const std::string enviado = transporte_->corpos("/cteRecepcaoEvento").at(0);
    validoNoPacote400(enviado, "eventoCTe_v4.00.xsd");
    // The event schema is not relied on for the part that is specific to the type: the
    // cancellation detail is taken out and checked against its own schema.
    validoNoPacote400(DetalheDoEvento(enviado), "evCancCTe_v4.00.xsd");
    EXPECT_TRUE(sefaz_testing::verificaComXmlsec1(enviado, "infEvento"));
    EXPECT_NE(enviado.find("<nSeqEvento>1</nSeqEvento>"), std::string::npos);
    // In 4.00 the sequence takes three digits in the Id, 001 where 3.00 has 01, while nSeqEvento
    // stays a plain 1.
    EXPECT_NE(enviado.find("Id=\"ID110111" + chave(doc) + "001\""), std::string::npos);
    const RetInfEvento& aplicado = componente_.Eventos.Evento[0].RetInfEvento;
    validoNoPacote400(aplicado.XML, "procEventoCTe_v4.00.xsd");

    componente_.Eventos.Evento.clear();
    EventoItem epec;
    epec.infEvento.tpEvento = TipoEvento::teEPEC;
    epec.infEvento.chCTe = kChave1;
    componente_.Eventos.Evento.push_back(epec);
    // An EPEC is prepared with no CT-e loaded; the key given in the event is enough.
    componente_.Conhecimentos.Clear();
    // Preparing is enough to see the chosen address, so nothing has to be scripted or sent.
    EXPECT_EQ(componente_.PrepararEvento(4).servico.URL,
              "https://cte-homologacao.svrs.rs.gov.br/ws/CTeRecepcaoEventoV4/"
              "CTeRecepcaoEventoV4.asmx");  // SP's EPEC goes to SVC-RS
}

}  // namespace
}  // namespace cte::sefaz
