// The lot send: the request, receipt polling with pauses, protocols given to each CT-e.
#include "cte/sefaz/servico_recepcao.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "cte/sefaz/dfe_ssl.h"
#include "cte/sefaz/processo_cte.h"
#include "cte/sefaz/schema_validation.h"
#include "cte/sefaz/servico_comum.h"
#include "cte/sefaz/servico_retorno_recepcao.h"
#include "cte/xml/dfe_exception.h"
#include "sefaz_test_support.h"

namespace cte::sefaz {
namespace {

using sefaz_testing::fixture;

// Follows a lot of signed CT-e through its whole exchange: the request text and its size limit,
// the receipt answer, the polling until the lot is done, and the handing of protocols to the
// documents. The signed documents are made once and shared, and the list that receives protocols
// is built from them in the same order. Answers are literal XML or come from a scripted object, so
// the polling cases need no service and no real waiting. The key ties the steps together: it sits
// in the Id of a document and in the chCTe of a protocol, and its characters also give the model.
constexpr const char* kChave1 = "35261211222333000181570010000001231123456788";
// Besides the number, 123 against 124, the last digit differs from the first key (8 against 5),
// because a key ends in a check digit computed over the rest.
constexpr const char* kChave2 = "35261211222333000181570010000001241123456785";

// The two signed CT-e of a lot: the fixture and a copy with another number and key.
const std::vector<std::string>& conhecimentosAssinados() {
    // A local static is initialised on the first call, so signing runs once per process and later
    // callers share the same bytes. Tests compare these texts exactly and must not expect a fresh
    // signature.
    static const std::vector<std::string> assinados = [] {
        DFeSSL ssl(RepositorioCertificados(sefaz_testing::pastaCertificados()));
        ssl.NumeroSerie = sefaz_testing::certificadoEmpresa().NumeroSerie;
        std::string primeiro = fixture("cte_rodoviario.xml");
        std::string segundo = primeiro;
        // 44 is the length of a key and 14 that of "<nCT>123</nCT>". Both edits come before
        // Assinar, since a change to the signed content afterwards would break the signature. If
        // the fixture loses either text, find gives npos and replace throws.
        segundo.replace(segundo.find(kChave1), 44, kChave2);
        segundo.replace(segundo.find("<nCT>123</nCT>"), 14, "<nCT>124</nCT>");
        return std::vector<std::string>{ssl.Assinar(primeiro, "CTe"), ssl.Assinar(segundo, "CTe")};
    }();
    return assinados;
}

std::string schema(const char* nome) {
    // Returns an owned string, because the joined path is a temporary that dies at the end of the
    // statement.
    return (sefaz_testing::pastaSchemas() / nome).string();
}

TEST(EnviCTe, DoisCTeAssinadosSemDeclaracaoEValidoNoSchema) {
    const auto& assinados = conhecimentosAssinados();
    const std::string lote = MontarEnviCTe("000000000000042", "3.00", assinados);
    // The expected start runs on into the first CTe tag, so anything placed between idLote and the
    // document, such as an XML declaration, fails the comparison.
    const std::string inicio =
        "<enviCTe xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"3.00\">"
        "<idLote>000000000000042</idLote><CTe xmlns=";
    EXPECT_EQ(lote.substr(0, inicio.size()), inicio);
    EXPECT_EQ(lote.find("<?xml"), std::string::npos);
    // Each signed CT-e is carried byte for byte, in list order.
    const std::string cte1(SemDeclaracao(assinados[0]));
    const std::string cte2(SemDeclaracao(assinados[1]));
    // The first document begins 11 characters before the end of inicio, the length of "<CTe
    // xmlns=" which inicio already includes.
    EXPECT_EQ(lote.find(cte1), inicio.size() - std::string("<CTe xmlns=").size());
    EXPECT_LT(lote.find(cte1), lote.find(cte2));
    EXPECT_EQ(lote.substr(lote.size() - 10), "</enviCTe>");
    std::string mensagem;
    EXPECT_TRUE(ValidarXml(lote, schema("enviCTe_v3.00.xsd"), mensagem)) << mensagem;
    // The document was cut from its declaration to travel in the lot; here one is put back and
    // xmlsec1 checks that the signature still holds for those same bytes.
    EXPECT_TRUE(sefaz_testing::verificaComXmlsec1(
        fmt::format("<?xml version=\"1.0\" encoding=\"UTF-8\"?>{}", cte1), "infCte"));
}

TEST(EnviCTe, TamanhoAcimaDe500KbytesRecusado) {
    // The limit is inclusive: 512000 is 500 * 1024 and passes. Below, 614400 is 600 * 1024, which
    // gives the 600 in the message.
    EXPECT_NO_THROW(ConferirTamanhoDadosMsg(std::string(512000, 'x')));
    try {
        ConferirTamanhoDadosMsg(std::string(614400, 'x'));
        // Reached when nothing was thrown. FAIL records the failure and returns from the test, so
        // the catch block does not hide it.
        FAIL();
    } catch (const xml::DFeException& erro) {
        EXPECT_STREQ(erro.what(),
                     "Tamanho do XML de Dados superior a 500 Kbytes. Tamanho atual: 600 Kbytes");
    }
}

TEST(RetEnviCte, CamposEResumo) {
    RetEnvCTe retorno;
    // ASSERT stops the test here when parsing fails, as the field checks below would then compare
    // unfilled values.
    ASSERT_TRUE(LerRetEnvCTe(
        "<retEnviCte xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"3.00\"><tpAmb>2</tpAmb>"
        "<cUF>35</cUF><verAplic>SP-1</verAplic><cStat>103</cStat>"
        "<xMotivo>Lote recebido com sucesso</xMotivo><infRec><nRec>351000000012345</nRec>"
        "<dhRecbto>2026-12-14T10:20:30-03:00</dhRecbto><tMed>2</tMed></infRec></retEnviCte>",
        retorno));
    EXPECT_EQ(retorno.cStat, kLoteRecebido);
    EXPECT_EQ(retorno.nRec, "351000000012345");
    // The summary is not a plain copy of the fields: cUF 35 is shown as SP, and the ISO date
    // becomes day/month/year with its -03:00 offset dropped and the hour unchanged. Each line ends
    // in a space before the CRLF, which the comparison includes.
    EXPECT_EQ(ResumoRecepcao(retorno),
              "Versão Layout: 3.00 \r\nAmbiente: 2 \r\nVersão Aplicativo: SP-1 \r\n"
              "Status Código: 103 \r\nStatus Descrição: Lote recebido com sucesso \r\nUF: SP \r\n"
              "Recibo: 351000000012345 \r\nRecebimento: 14/12/2026 10:20:30 \r\n"
              "Tempo Médio: 2 \r\n");
}

TEST(ConsReciCTe, TextoExatoEValidoNoSchema) {
    const std::string pedido =
        GerarConsReciCTe(model::TipoAmbiente::taHomologacao, "351000000012345", "3.00");
    // The text is compared whole, so element order and the lack of a declaration count too;
    // taHomologacao is written as 2.
    EXPECT_EQ(pedido,
              "<consReciCTe xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"3.00\">"
              "<tpAmb>2</tpAmb><nRec>351000000012345</nRec></consReciCTe>");
    std::string mensagem;
    EXPECT_TRUE(ValidarXml(pedido, schema("consReciCTe_v3.00.xsd"), mensagem)) << mensagem;
}

// Answers in order, the last one repeated; records every pause.
struct Roteiro : Pausa {
    // Needs at least one entry, because consultar works out the last index as size() - 1.
    std::vector<int> status;
    // Serves as the zero-based index of the next answer and, once incremented, as the number of
    // the query just made.
    int consultas = 0;
    std::vector<std::chrono::milliseconds> pausas;

    // Returns at once after noting the duration, so cases that ask for seconds of waiting finish
    // immediately.
    void esperar(std::chrono::milliseconds duracao) override { pausas.push_back(duracao); }
    RetConsReciCTe consultar() {
        RetConsReciCTe retorno;
        // The index is held at the last entry. With {105, 104} the first call gives 105, the
        // second 104 and any later one 104 again, so {105} stands for a lot that never finishes.
        retorno.cStat = status[std::min<std::size_t>(consultas, status.size() - 1)];
        // The increment comes after the index was used, so the first answer reads "resposta 1".
        // The number lets a test tell repeated answers with equal status apart.
        retorno.xMotivo = "resposta " + std::to_string(++consultas);
        return retorno;
    }
};

// The cases fill this by position, so a field moved or inserted here shifts their values.
struct CasoEspera {
    const char* nome;
    std::vector<int> status;
    // As the cases show, the three values are the wait before the first query, the interval
    // between queries, and the number of further tries, the first two in milliseconds.
    EsperaRecibo espera;
    int consultas;
    int statusFinal;
    std::vector<int> pausasMs;  // the first one is the wait before the first query
};

class EsperaLoteTest : public ::testing::TestWithParam<CasoEspera> {};

TEST_P(EsperaLoteTest, ConsultasEPausas) {
    const CasoEspera& caso = GetParam();
    Roteiro roteiro;
    roteiro.status = caso.status;
    // The same object plays both parts: the lambda draws answers from it and the last argument
    // receives the pauses. It is captured by reference so that its counters can be read
    // afterwards.
    const RetConsReciCTe ultimo =
        AguardarProcessamentoLote([&roteiro] { return roteiro.consultar(); }, caso.espera, roteiro);
    EXPECT_EQ(roteiro.consultas, caso.consultas);
    EXPECT_EQ(ultimo.cStat, caso.statusFinal);
    // The status alone could not show which answer came back when several are 105; the numbered
    // text proves it is the last one.
    EXPECT_EQ(ultimo.xMotivo, "resposta " + std::to_string(caso.consultas));
    std::vector<int> pausas;
    for (const auto pausa : roteiro.pausas) {
        pausas.push_back(static_cast<int>(pausa.count()));
    }
    EXPECT_EQ(pausas, caso.pausasMs);
}

// Five tries come on top of the first query, so a lot stuck at 105 is asked about six times and
// its last answer is returned. There is one pause per query, the initial wait included even when
// it is 0. An interval of 500 is raised to 1000, and 0 tries count as five. Status 104 or 225 ends
// the polling at once.
INSTANTIATE_TEST_SUITE_P(
    Casos, EsperaLoteTest,
    ::testing::Values(
        CasoEspera{"CincoVezes105Depois104",
                   {105, 105, 105, 105, 105, 104},
                   {0, 1000, 5},
                   6,
                   104,
                   {0, 1000, 1000, 1000, 1000, 1000}},
        CasoEspera{
            "SeisVezes105Desiste", {105}, {0, 1000, 5}, 6, 105, {0, 1000, 1000, 1000, 1000, 1000}},
        CasoEspera{
            "IntervaloAbaixoDeUmSegundoViraUm", {105, 104}, {3000, 500, 5}, 2, 104, {3000, 1000}},
        CasoEspera{"TentativasZeroValeCinco",
                   {105},
                   {0, 2000, 0},
                   6,
                   105,
                   {0, 2000, 2000, 2000, 2000, 2000}},
        CasoEspera{"LoteRejeitadoParaNaHora", {225}, {0, 1000, 5}, 1, 225, {0}}),
    [](const auto& caso) { return std::string(caso.param.nome); });

// An empty nProt leaves the element out and puts fifteen zeros in the Id; the pointer is
// dereferenced, so it must not be null. The digVal is fixed at "abc=", which the digest test
// relies on.
std::string protocolo(const char* chave, int cStat, const char* xMotivo, const char* nProt) {
    return fmt::format(
        "<protCTe versao=\"3.00\"><infProt Id=\"CTe{4}\"><tpAmb>2</tpAmb>"
        "<verAplic>SP-1</verAplic><chCTe>{0}</chCTe><dhRecbto>2026-12-14T10:21:00-03:00"
        "</dhRecbto>{3}<digVal>abc=</digVal><cStat>{1}</cStat><xMotivo>{2}</xMotivo>"
        "</infProt></protCTe>",
        chave, cStat, xMotivo, *nProt ? fmt::format("<nProt>{}</nProt>", nProt) : "",
        *nProt ? nProt : "000000000000000");
}

// The lot status is fixed at 104 and stays separate from the cStat inside each protocol, so a
// processed lot can still carry rejected documents.
std::string respostaLote(const std::string& protocolos) {
    return "<retConsReciCTe xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"3.00\">"
           "<tpAmb>2</tpAmb><verAplic>SP-1</verAplic><nRec>351000000012345</nRec>"
           "<cStat>104</cStat><xMotivo>Lote processado</xMotivo><cUF>35</cUF>" +
           protocolos + "</retConsReciCTe>";
}

model::Conhecimentos lote() {
    model::Conhecimentos lista;
    const char* chaves[] = {kChave1, kChave2};
    for (int i = 0; i < 2; ++i) {
        model::Conhecimento& doc = lista.Add();
        // The keys must follow the order of conhecimentosAssinados, so that the Id and number of a
        // document agree with its signed XML.
        doc.CTe.infCTe.Id = std::string("CTe") + chaves[i];
        doc.CTe.ide.nCT = 123 + i;
        doc.XMLAssinado = conhecimentosAssinados()[static_cast<std::size_t>(i)];
        // Both texts start equal; a later difference shows that a processed document took the
        // place of the original.
        doc.XMLOriginal = doc.XMLAssinado;
    }
    return lista;
}

TEST(AtribuirProtocolos, UmAutorizadoUmRejeitado) {
    const std::string autorizado =
        protocolo(kChave1, 100, "Autorizado o uso do CT-e", "135260000000001");
    const std::string rejeitado = protocolo(kChave2, 539, "Rejeicao: Duplicidade de CT-e", "");
    RetConsReciCTe retorno;
    ASSERT_TRUE(LerRetConsReciCTe(respostaLote(autorizado + rejeitado), retorno));
    ASSERT_EQ(retorno.ProtCTe.size(), 2U);
    // The protocol is kept as received, because it is later placed unchanged in the processed
    // document.
    EXPECT_EQ(retorno.ProtCTe[0].XML, autorizado);

    model::Conhecimentos lista = lote();
    std::vector<std::string> gravados;
    const ResultadoProtocolos resultado = AtribuirProtocolos(
        retorno, lista, "3.00", false,
        [&gravados](model::Conhecimento& doc) { gravados.push_back(doc.CTe.infCTe.Id); });
    // One authorised document is enough for success here, even with another rejected. The message
    // joins the authorised reason and then a list of the others as number->status-reason, with no
    // separator between the two parts.
    EXPECT_TRUE(resultado.sucesso);
    EXPECT_EQ(resultado.Msg,
              "Autorizado o uso do CT-eConhecimento(s) não confirmados:\r\n"
              "124->539-Rejeicao: Duplicidade de CT-e\r\n");
    EXPECT_EQ(resultado.ChaveCTe, kChave1);
    EXPECT_EQ(resultado.Protocolo, "135260000000001");
    EXPECT_EQ(gravados, std::vector<std::string>{std::string("CTe") + kChave1});
    EXPECT_TRUE(lista[0].Confirmado());
    EXPECT_EQ(lista[0].CTe.procCTe.nProt, "135260000000001");
    EXPECT_EQ(lista[1].cStat(), 539);
    EXPECT_EQ(lista[1].XMLOriginal, lista[1].XMLAssinado);  // no processed document

    // The processed document: the signed CT-e byte for byte, then the protocol as received.
    const std::string esperado =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><cteProc versao=\"3.00\" "
        "xmlns=\"http://www.portalfiscal.inf.br/cte\">" +
        std::string(SemDeclaracao(lista[0].XMLAssinado)) + autorizado + "</cteProc>";
    EXPECT_EQ(lista[0].XMLOriginal, esperado);
    std::string mensagem;
    EXPECT_TRUE(ValidarXml(lista[0].XMLOriginal, schema("procCTe_v3.00.xsd"), mensagem))
        << mensagem;
}

// A key of an alphanumeric CNPJ finds its CT-e by all its characters, letters included, and
// its model is read where the key has it.
TEST(AtribuirProtocolos, ChaveDeCNPJAlfanumerico) {
    // The model is at characters 21 and 22, after two digits of state, four of year and month and
    // fourteen of CNPJ. Here they are 67, which leads to the cteOSProc root checked below.
    const char* chave = "35261212ABC34501DE35670010000000014876543217";
    model::Conhecimentos lista;
    model::Conhecimento& doc = lista.Add();
    doc.CTe.infCTe.Id = std::string("CTe") + chave;
    doc.XMLAssinado = fmt::format(
        "<CTeOS xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\"><infCte "
        "Id=\"CTe{}\" versao=\"4.00\"></infCte></CTeOS>",
        chave);
    doc.XMLOriginal = doc.XMLAssinado;
    RetConsReciCTe retorno;
    ASSERT_TRUE(LerRetConsReciCTe(
        respostaLote(protocolo(chave, 100, "Autorizado o uso do CT-e", "135260000000001")),
        retorno));
    // An empty callback is accepted. The reference doc stays usable because nothing is added to
    // the list after it was taken.
    EXPECT_TRUE(AtribuirProtocolos(retorno, lista, "4.00", false, {}).sucesso);
    EXPECT_TRUE(doc.Confirmado());
    EXPECT_EQ(ModeloDoDocumento(doc.XMLAssinado), 67);
    EXPECT_TRUE(doc.XMLOriginal.starts_with(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><cteOSProc versao=\"4.00\""))
        << doc.XMLOriginal;
}

struct CasoFinal {
    int cStat;
    bool processado;  // a processed document is built
    bool sucesso;
};

class StatusFinalTest : public ::testing::TestWithParam<CasoFinal> {};

TEST_P(StatusFinalTest, DocumentoProcessadoEAutorizacao) {
    RetConsReciCTe retorno;
    ASSERT_TRUE(LerRetConsReciCTe(
        respostaLote(protocolo(kChave1, GetParam().cStat, "motivo", "135260000000001")), retorno));
    model::Conhecimentos lista = lote();
    // Leaves the document of kChave1 alone in the list, so the result depends on one protocol.
    lista.Delete(1);
    const ResultadoProtocolos resultado = AtribuirProtocolos(retorno, lista, "3.00", false, {});
    EXPECT_EQ(resultado.sucesso, GetParam().sucesso);
    // The documents from lote() start without this tag, so finding it means the processed document
    // was built.
    EXPECT_EQ(lista[0].XMLOriginal.find("<cteProc") != std::string::npos, GetParam().processado);
}

// The two outcomes are independent: 110 and 301 build the document without counting as success,
// while 302 and 204 do neither.
INSTANTIATE_TEST_SUITE_P(Casos, StatusFinalTest,
                         ::testing::Values(CasoFinal{100, true, true}, CasoFinal{150, true, true},
                                           CasoFinal{110, true, false}, CasoFinal{301, true, false},
                                           CasoFinal{302, false, false},
                                           CasoFinal{204, false, false}));

TEST(AtribuirProtocolos, DigestDiferenteComValidacaoLigada) {
    RetConsReciCTe retorno;
    ASSERT_TRUE(LerRetConsReciCTe(respostaLote(protocolo(kChave1, 100, "ok", "1")), retorno));
    model::Conhecimentos lista = lote();
    // Differs from the "abc=" of the protocol. With the flag on, the mismatch throws and names the
    // key; with it off, the same answer and list go through.
    lista[0].CTe.signature.DigestValue = "outro=";
    try {
        AtribuirProtocolos(retorno, lista, "3.00", true, {});
        FAIL();
    } catch (const xml::CTeException& erro) {
        EXPECT_EQ(std::string(erro.what()),
                  std::string("DigestValue do documento ") + kChave1 + " não confere.");
    }
    EXPECT_NO_THROW(AtribuirProtocolos(retorno, lista, "3.00", false, {}));
}

TEST(ProcCTe, ModeloDoIdDoDocumento) {
    EXPECT_EQ(ModeloDoDocumento(conhecimentosAssinados()[0]), 57);
    // The Id comes after versao here and before it in the alphanumeric case, so the reading must
    // not depend on attribute order.
    const std::string os =
        "<CTeOS xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"3.00\"><infCte "
        "versao=\"3.00\" Id=\"CTe35261211222333000181670010000001231123456788\"></infCte>"
        "</CTeOS>";
    EXPECT_EQ(ModeloDoDocumento(os), 67);
    EXPECT_EQ(MontarProcCTe(os, "<protCTe/>", "3.00"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><cteOSProc versao=\"3.00\" "
              "xmlns=\"http://www.portalfiscal.inf.br/cte\">" +
                  os + "<protCTe/></cteOSProc>");
    // A key too short to hold a model falls back to 57.
    EXPECT_EQ(ModeloDoDocumento("<CTe><infCte Id=\"CTe123\"/></CTe>"), 57);
}

}  // namespace
}  // namespace cte::sefaz
