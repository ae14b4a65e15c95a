// The consultation service: the request, reading the answer, updating the stored CT-e.
#include "cte/sefaz/servico_consulta.h"

#include <gtest/gtest.h>

#include "cte/sefaz/schema_validation.h"
#include "cte/sefaz/servico_comum.h"
#include "cte/xml/dfe_exception.h"
#include "sefaz_test_support.h"

namespace cte::sefaz {
namespace {

// Follows a consultation from the key to the stored document. The key is checked and put in a
// request, the answer is read into RetConsSitCTe, ProtocoloDaConsulta picks the protocol that
// counts, and AtualizarConhecimentoConsultado uses both to update the CT-e. Answers are composed
// from small text builders that share this key, and those same fragments serve as expected output,
// because the reader keeps the original XML text and the files are assembled from it. The last
// test feeds the synchronous CT-e OS answer into the same structure.
constexpr const char* kChave = "35261211222333000181570010000001231123456788";

TEST(ConsSitCTe, TextoExatoEValidoNoSchema) {
    const std::string pedido =
        GerarConsSitCTe(model::TipoAmbiente::taHomologacao, ChaveParaConsulta(kChave), "3.00");
    // The whole text is compared, attribute order included; the homologation environment is
    // written as tpAmb 2.
    EXPECT_EQ(pedido,
              std::string("<consSitCTe xmlns=\"http://www.portalfiscal.inf.br/cte\" "
                          "versao=\"3.00\"><tpAmb>2</tpAmb><xServ>CONSULTAR</xServ><chCTe>") +
                  kChave + "</chCTe></consSitCTe>");
    std::string mensagem;
    EXPECT_TRUE(ValidarXml(
        pedido, (sefaz_testing::pastaSchemas() / "consSitCTe_v3.00.xsd").string(), mensagem))
        << mensagem;
}

// 4.00: the key of an alphanumeric CNPJ is asked for with its letters.
TEST(ConsSitCTe, Leiaute400ChaveDeCNPJAlfanumerico) {
    const std::string chave = "35261212ABC34501DE35570010000001231123456789";
    // The key goes in with the "CTe" prefix of a document Id, and only the 44 characters after it
    // may appear in chCTe.
    const std::string pedido = GerarConsSitCTe(model::TipoAmbiente::taHomologacao,
                                               ChaveParaConsulta("CTe" + chave), "4.00");
    EXPECT_NE(pedido.find("<chCTe>" + chave + "</chCTe>"), std::string::npos) << pedido;
    std::string mensagem;
    EXPECT_TRUE(ValidarXml(
        pedido,
        (sefaz_testing::pastaSchemas().parent_path() / "V400" / "consSitCTe_v4.00.xsd").string(),
        mensagem))
        << mensagem;
}

TEST(ConsSitCTe, ChaveInvalidaRecusadaAntesDoPedido) {
    try {
        // The same key as kChave except for the last digit. The modulus 11 sum of the first 43
        // digits is 509, which leaves 3, so the check digit must be 11 - 3 = 8 and 9 is refused.
        // The refusal comes from ChaveParaConsulta itself, before a request is built.
        ChaveParaConsulta("35261211222333000181570010000001231123456789");
        FAIL();
    } catch (const xml::CTeException& erro) {
        EXPECT_STREQ(erro.what(),
                     "Chave \"35261211222333000181570010000001231123456789\" inválida.");
    }
}

// Has no xmlns of its own, as it takes the namespace from the answer around it. Only the status
// varies; the protocol number always ends in 001, which tells it apart from the event protocols.
std::string protocolo(int cStat) {
    return fmt::format(
        "<protCTe versao=\"3.00\"><infProt Id=\"CTe135260000000001\"><tpAmb>2</tpAmb>"
        "<verAplic>SP-1</verAplic><chCTe>{}</chCTe><dhRecbto>2026-12-14T10:21:00-03:00"
        "</dhRecbto><nProt>135260000000001</nProt><digVal>abc=</digVal><cStat>{}</cStat>"
        "<xMotivo>Autorizado o uso do CT-e</xMotivo></infProt></protCTe>",
        kChave, cStat);
}

// The sequence is padded in the Id but not in nSeqEvento: 1 gives an Id ending in "01" and a field
// holding "1". The detail is a correction letter whatever the type, so the cancellation cases
// depend on tpEvento. nProt and dhReg go into the result part, while the event's own time stays at
// 11:00.
std::string eventoProcessado(int tipo, int seq, const char* nProt, const char* dhReg) {
    return fmt::format(
        "<procEventoCTe versao=\"3.00\"><eventoCTe versao=\"3.00\"><infEvento "
        "Id=\"ID{0}{1}{2:02d}\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb><CNPJ>11222333000181</CNPJ>"
        "<chCTe>{1}</chCTe><dhEvento>2026-12-14T11:00:00-03:00</dhEvento><tpEvento>{0}"
        "</tpEvento><nSeqEvento>{2}</nSeqEvento><detEvento versaoEvento=\"3.00\"><evCCeCTe>"
        "<descEvento>Carta de Correcao</descEvento></evCCeCTe></detEvento></infEvento>"
        "</eventoCTe><retEventoCTe versao=\"3.00\"><infEvento><tpAmb>2</tpAmb><cStat>135"
        "</cStat><xMotivo>Evento registrado {3}</xMotivo><chCTe>{1}</chCTe><tpEvento>{0}"
        "</tpEvento><nSeqEvento>{2}</nSeqEvento><dhRegEvento>{4}</dhRegEvento><nProt>{3}"
        "</nProt></infEvento></retEventoCTe></procEventoCTe>",
        tipo, kChave, seq, nProt, dhReg);
}

// The root declares the namespace for whatever is passed in corpo. cUF comes out as 35, and
// AtualizacaoTest searches for exactly that text to change it.
std::string resposta(int cStat, const std::string& corpo) {
    return fmt::format(
        "<retConsSitCTe xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"3.00\">"
        "<tpAmb>2</tpAmb><verAplic>SP-1</verAplic><cStat>{}</cStat><xMotivo>Situacao</xMotivo>"
        "<cUF>{}</cUF>{}</retConsSitCTe>",
        cStat, 35, corpo);
}

struct CasoProtocolo {
    // Becomes the suffix of the test name, so it must be unique in the suite and hold only
    // letters, digits and underscores.
    const char* nome;
    std::string resposta;
    const char* protocoloEsperado;
    const char* dataEsperada;  // dd/mm/yyyy hh:nn:ss
    bool cancelamento;
};

class ProtocoloConsultaTest : public ::testing::TestWithParam<CasoProtocolo> {};

TEST_P(ProtocoloConsultaTest, CancelamentoVemAntesDaAutorizacao) {
    RetConsSitCTe retorno;
    ASSERT_TRUE(LerRetConsSitCTe(GetParam().resposta, retorno));
    const ProtocoloConsulta protocoloLido = ProtocoloDaConsulta(retorno);
    EXPECT_EQ(protocoloLido.Protocolo, GetParam().protocoloEsperado);
    // For a cancellation event this is the registration time of the result, 08:00 on the 15th in
    // the first such case, and not the 11:00 written in the event.
    EXPECT_EQ(platform::formatDateTime("dd/mm/yyyy hh:nn:ss", protocoloLido.DhRecbto),
              GetParam().dataEsperada);
    EXPECT_EQ(protocoloLido.cancelamento, GetParam().cancelamento);
}

// A cancellation outranks the authorization that comes with it: protocol ...077 is chosen over
// ...001. With two cancellation events the later one in the answer wins, ...078. The older
// retCancCTe group counts as a cancellation too. An unknown key has neither, which leaves an empty
// protocol and date zero, 30/12/1899.
INSTANTIATE_TEST_SUITE_P(
    Casos, ProtocoloConsultaTest,
    ::testing::Values(
        CasoProtocolo{"Autorizado", resposta(100, protocolo(100)), "135260000000001",
                      "14/12/2026 10:21:00", false},
        CasoProtocolo{"CanceladoPorEvento",
                      resposta(101, protocolo(100) + eventoProcessado(110111, 1, "135260000000077",
                                                                      "2026-12-15T08:00:00-03:00")),
                      "135260000000077", "15/12/2026 08:00:00", true},
        CasoProtocolo{"UltimoCancelamentoVale",
                      resposta(101, protocolo(100) +
                                        eventoProcessado(110111, 1, "135260000000077",
                                                         "2026-12-15T08:00:00-03:00") +
                                        eventoProcessado(110111, 2, "135260000000078",
                                                         "2026-12-16T09:00:00-03:00")),
                      "135260000000078", "16/12/2026 09:00:00", true},
        CasoProtocolo{"GrupoAntigoDeCancelamento",
                      resposta(101, protocolo(100) +
                                        "<retCancCTe versao=\"3.00\"><infCanc Id=\"ID1\">"
                                        "<tpAmb>2</tpAmb><cStat>101</cStat><chCTe>" +
                                        std::string(kChave) +
                                        "</chCTe><dhRecbto>2026-12-15T07:00:00-03:00"
                                        "</dhRecbto><nProt>135260000000050</nProt></infCanc>"
                                        "</retCancCTe>"),
                      "135260000000050", "15/12/2026 07:00:00", true},
        CasoProtocolo{"ChaveDesconhecida", resposta(217, ""), "", "30/12/1899 00:00:00", false}),
    [](const auto& caso) { return std::string(caso.param.nome); });

model::Conhecimento conhecimento() {
    model::Conhecimento doc;
    doc.CTe.infCTe.Id = std::string("CTe") + kChave;
    doc.XMLAssinado = sefaz_testing::fixture("cte_rodoviario.xml");
    // Both texts start out equal, so a later difference between them shows that the document was
    // rebuilt.
    doc.XMLOriginal = doc.XMLAssinado;
    return doc;
}

TEST(AtualizarConhecimentoConsultado, AutorizadoComDoisEventosMontaOsArquivos) {
    // Type 110110 is a correction letter, so two events are present and the authorization protocol
    // still stands.
    const std::string texto = resposta(
        100, protocolo(100) +
                 eventoProcessado(110110, 1, "135260000000080", "2026-12-15T08:00:00-03:00") +
                 eventoProcessado(110110, 2, "135260000000081", "2026-12-15T09:00:00-03:00"));
    RetConsSitCTe retorno;
    ASSERT_TRUE(LerRetConsSitCTe(texto, retorno));
    ASSERT_TRUE(ConsultaComSucesso(retorno.cStat));
    ASSERT_EQ(retorno.procEventoCTe.size(), 2U);
    model::Conhecimento doc = conhecimento();
    ASSERT_TRUE(
        AtualizarConhecimentoConsultado(doc, retorno, ProtocoloDaConsulta(retorno), "3.00", false));
    EXPECT_EQ(doc.CTe.procCTe.nProt, "135260000000001");
    // The declaration of the inner CT-e is removed because the new file starts with its own. The
    // protocol is expected character for character as it came in the answer.
    EXPECT_EQ(doc.XMLOriginal,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><cteProc versao=\"3.00\" "
              "xmlns=\"http://www.portalfiscal.inf.br/cte\">" +
                  std::string(SemDeclaracao(doc.XMLAssinado)) + protocolo(100) + "</cteProc>");

    // Called after the update because it is given XMLOriginal, which by now is the cteProc holding
    // both the CT-e and its protocol.
    const std::string combinado = MontarRetCTeDFe(doc.XMLOriginal, retorno);
    // Runs from the first event to the closing root tag, so it covers both events as received.
    const std::string eventos = texto.substr(
        texto.find("<procEventoCTe"), texto.find("</retConsSitCTe") - texto.find("<procEventoCTe"));
    // The events keep their own procEventoCTe tags, and one more element of the same name encloses
    // the whole list.
    EXPECT_EQ(combinado, "<CTeDFe><procCTe versao=\"3.00\">" +
                             std::string(SemDeclaracao(doc.XMLAssinado)) + protocolo(100) +
                             "</procCTe><procEventoCTe versao=\"3.00\">" + eventos +
                             "</procEventoCTe></CTeDFe>");

    const auto arquivos = EventosDaConsulta(retorno);
    ASSERT_EQ(arquivos.size(), 2U);
    // The name is the event's Id without its leading "ID": type, key and the two-digit sequence
    // 02.
    EXPECT_EQ(arquivos[1].nome, std::string("110110") + kChave + "02-procEventoCTe.xml");
    const std::string segundo =
        eventoProcessado(110110, 2, "135260000000081", "2026-12-15T09:00:00-03:00");
    // Inside the answer the event inherited the namespace from the root. As a file of its own it
    // needs xmlns on a new opening tag, so only the content is carried over.
    EXPECT_EQ(arquivos[1].conteudo,
              "<procEventoCTe versao=\"3.00\" xmlns=\"http://www.portalfiscal.inf.br/cte\">" +
                  ConteudoElemento(segundo, "procEventoCTe") + "</procEventoCTe>");
}

// Each event's file is named by its Id with the letters of an alphanumeric CNPJ's key kept.
TEST(EventosDaConsulta, NomeDoArquivoComAChaveInteira) {
    const std::string alfanumerica = "35261212ABC34501DE35570010000001231123456789";
    for (const std::string& chave : {alfanumerica, std::string(kChave)}) {
        SCOPED_TRACE(chave);
        RetConsSitCTe retorno;
        retorno.versao = "4.00";
        retorno.procEventoCTe.resize(1);
        // A 4.00 Id ends in three sequence digits, so it has 2 + 6 + 44 + 3 = 55 characters. The
        // file name must keep all of them but the first two, for a numeric key and for one with
        // letters.
        retorno.procEventoCTe[0].evento.Id = "ID110111" + chave + "001";
        const auto arquivos = EventosDaConsulta(retorno);
        ASSERT_EQ(arquivos.size(), 1U);
        EXPECT_EQ(arquivos[0].nome, "110111" + chave + "001-procEventoCTe.xml");
    }
}

struct CasoAtualizacao {
    const char* nome;
    int cStat;
    int cUF;
    // Stands for two results that must agree: the value returned and whether XMLOriginal was
    // rebuilt.
    bool atualiza;
};

class AtualizacaoTest : public ::testing::TestWithParam<CasoAtualizacao> {};

TEST_P(AtualizacaoTest, CanceladoMantemODocumentoSalvoEmMT) {
    // The protocol and the cancellation event are in the answer in every case, so only the status
    // and the state code decide the outcome.
    std::string texto =
        resposta(GetParam().cStat, protocolo(100) + eventoProcessado(110111, 1, "135260000000077",
                                                                     "2026-12-15T08:00:00-03:00"));
    // 13 is the length of "<cUF>35</cUF>": 5 for the opening tag, 2 digits and 6 for the closing
    // tag.
    texto.replace(texto.find("<cUF>35</cUF>"), 13, fmt::format("<cUF>{}</cUF>", GetParam().cUF));
    RetConsSitCTe retorno;
    ASSERT_TRUE(LerRetConsSitCTe(texto, retorno));
    model::Conhecimento doc = conhecimento();
    EXPECT_EQ(
        AtualizarConhecimentoConsultado(doc, retorno, ProtocoloDaConsulta(retorno), "3.00", false),
        GetParam().atualiza);
    // The status is recorded even when the function returns false and leaves the stored XML alone.
    EXPECT_EQ(doc.cStat(), GetParam().cStat);
    EXPECT_EQ(doc.XMLOriginal != doc.XMLAssinado, GetParam().atualiza);
}

// Status 101 normally keeps the stored document as it is; with state code 51, MT, it is rebuilt
// just as for an authorized one.
INSTANTIATE_TEST_SUITE_P(Casos, AtualizacaoTest,
                         ::testing::Values(CasoAtualizacao{"Autorizado", 100, 35, true},
                                           CasoAtualizacao{"Cancelado", 101, 35, false},
                                           CasoAtualizacao{"CanceladoEmMT", 101, 51, true}),
                         [](const auto& caso) { return std::string(caso.param.nome); });

TEST(AtualizarConhecimentoConsultado, DigestConferidoSemCaixa) {
    RetConsSitCTe retorno;
    ASSERT_TRUE(LerRetConsSitCTe(resposta(100, protocolo(100)), retorno));
    model::Conhecimento doc = conhecimento();
    // The protocol's digVal is "abc=", so this differs only in letter case and is accepted. The
    // final argument, true, turns the comparison on; the other tests pass false and leave the
    // digest unset.
    doc.CTe.signature.DigestValue = "ABC=";
    EXPECT_NO_THROW(
        AtualizarConhecimentoConsultado(doc, retorno, ProtocoloDaConsulta(retorno), "3.00", true));
    doc.CTe.signature.DigestValue = "xyz=";
    EXPECT_THROW(
        AtualizarConhecimentoConsultado(doc, retorno, ProtocoloDaConsulta(retorno), "3.00", true),
        xml::CTeException);
}

TEST(ResumoConsulta, DataAusenteApareceComoDataZero) {
    RetConsSitCTe retorno;
    ASSERT_TRUE(LerRetConsSitCTe(resposta(217, ""), retorno));
    // The answer has no key, so the one shown comes from the argument. State code 35 is shown as
    // "SP", and a missing protocol or digest leaves the label with nothing after it.
    EXPECT_EQ(ResumoConsulta(retorno, kChave, ProtocoloDaConsulta(retorno)),
              std::string("Versão Layout: 3.00 \r\nIdentificador: ") + kChave +
                  " \r\nAmbiente: 2 \r\nVersão Aplicativo: SP-1 \r\nStatus Código: 217 \r\n"
                  "Status Descrição: Situacao \r\nUF: SP \r\nChave Acesso: " +
                  kChave +
                  " \r\nRecebimento: 30/12/1899 00:00:00 \r\nProtocolo:  \r\n"
                  "Digest Value:  \r\n");
}

}  // namespace
}  // namespace cte::sefaz

namespace cte::sefaz {
namespace {

TEST(LerRetornoCTeOS, RespostaSincronaLidaComoConsulta) {
    RetConsSitCTe retorno;
    ASSERT_TRUE(LerRetornoCTeOS(
        "<retCTeOS xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"3.00\"><tpAmb>2</tpAmb>"
        "<cUF>35</cUF><verAplic>SP-1</verAplic><cStat>100</cStat><xMotivo>Autorizado</xMotivo>" +
            protocolo(100) + "</retCTeOS>",
        retorno));
    EXPECT_EQ(retorno.protCTe.nProt, "135260000000001");
    // The protocol is kept as raw text besides being parsed, which is what lets a cteProc carry it
    // unchanged.
    EXPECT_EQ(retorno.XMLprotCTe, protocolo(100));
    // A consultation answer has another root element and is refused, even though both kinds fill
    // the same structure.
    EXPECT_FALSE(LerRetornoCTeOS(resposta(100, protocolo(100)), retorno));
}

}  // namespace
}  // namespace cte::sefaz
