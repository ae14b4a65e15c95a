// The event service: cancellation, correction letter and EPEC requests, signed and valid.
#include <gtest/gtest.h>

#include <memory>

#include "cte/sefaz/dfe_ssl.h"
#include "cte/sefaz/document_signing.h"
#include "cte/sefaz/evento_cte.h"
#include "cte/sefaz/gerador_evento_cte.h"
#include "cte/sefaz/retorno_evento_cte.h"
#include "cte/sefaz/schema_validation.h"
#include "cte/sefaz/servico_comum.h"
#include "cte/xml/dfe_exception.h"
#include "cte/xml/fuso_horario.h"
#include "cte/xml/xml_documents.h"
#include "sefaz_test_support.h"

namespace cte::sefaz {
namespace {

using sefaz_testing::fixture;

// Builds event requests, signs them and reads the answers back. The builders below describe an
// InfEvento, GerarEventoCTe writes it as XML with an Id and a list of alerts, and assinar signs
// that text. The signed text is then checked against the schemas and with xmlsec1.
// MontarProcEventoCTe joins it to the authority's result, and LerRetEventoCTe reads either a bare
// answer or that joined file. The correction letter and EPEC builders start from the cancellation,
// so a change there reaches most of the tests.
constexpr const char* kChave = "35261211222333000181570010000001231123456788";

std::string schema(const std::string& nome) {
    return (sefaz_testing::pastaSchemas() / nome).string();
}

std::string assinar(const std::string& xml) {
    DFeSSL ssl(RepositorioCertificados(sefaz_testing::pastaCertificados()));
    // This call creates the day's certificate when there is none, so it must come before the
    // signing.
    ssl.NumeroSerie = sefaz_testing::certificadoEmpresa().NumeroSerie;
    return AssinarEvento(xml, ssl);
}

InfEvento cancelamento() {
    InfEvento evento;
    evento.tpAmb = model::TipoAmbiente::taHomologacao;
    // Given with punctuation on purpose: the writer keeps only the digits.
    evento.CNPJ = "11.222.333/0001-81";
    evento.chCTe = kChave;
    // A plain clock time without an offset; the writer adds the offset from the time zone
    // configuration.
    evento.dhEvento = platform::encodeDateTime({2026, 12, 14, 11, 0, 0, 0});
    evento.tpEvento = TipoEvento::teCancelamento;
    evento.nSeqEvento = 1;
    evento.detEvento.nProt = "135260000000001";
    evento.detEvento.xJust = "Erro na digitacao do valor do frete";
    return evento;
}

InfEvento cartaCorrecao() {
    InfEvento evento = cancelamento();
    evento.tpEvento = TipoEvento::teCCe;
    // Clears the protocol number and the justification inherited from the cancellation, which do
    // not belong in a correction letter.
    evento.detEvento = {};
    // The last value is the item number: 0 means no item and leaves the tag out, while 3 is
    // written as "03".
    evento.detEvento.infCorrecao = {{"ide", "natOp", "PRESTACAO DE SERVICO", 0},
                                    {"infQ", "qCarga", "1500.0000", 3}};
    return evento;
}

// Takes the key as a parameter because the agency of an EPEC depends on the state code in its
// first two digits, which OrgaoTest varies.
InfEvento epec(const char* chave) {
    InfEvento evento = cancelamento();
    evento.chCTe = chave;
    evento.tpEvento = TipoEvento::teEPEC;
    evento.detEvento = {};
    DetEvento& det = evento.detEvento;
    det.xJust = "Sistema da autorizadora fora do ar";
    det.vICMS = model::Currency::fromDouble(12.5);
    det.vTPrest = model::Currency::fromDouble(100);
    det.vCarga = model::Currency::fromDouble(5000);
    det.toma = "0";
    det.UF = "SP";
    det.CNPJCPF = "11222333000181";
    det.IE = "ISENTO";
    det.UFIni = "SP";
    det.UFFim = "MG";
    det.dhEmi = platform::encodeDateTime({2026, 12, 14, 9, 15, 0, 0});
    return evento;
}

TEST(EventoCTe, CancelamentoComoOFixtureDaCasa) {
    const EventoEscrito escrito = GerarEventoCTe(cancelamento(), "3.00", true);
    EXPECT_EQ(escrito.XML, fixture("evento_cancelamento.xml"));
    // "ID", the type 110111, the 44-digit key and the sequence 01 make 54 characters.
    EXPECT_EQ(escrito.Id, "ID1101113526121122233300018157001000000123112345678801");
    EXPECT_TRUE(escrito.alertas.empty());
}

struct CasoEsquema {
    const char* nome;
    InfEvento evento;
    const char* schemaDetalhe;  // without the version
    const char* versao;
};

class EventoEsquemaTest : public ::testing::TestWithParam<CasoEsquema> {};

// The signed request passes the event schema of its layout, its detail the schema of its
// type, and the signature verifies with an independent tool.
TEST_P(EventoEsquemaTest, AssinadoValidoEVerificado) {
    const std::string versao = GetParam().versao;
    const bool v400 = versao == "4.00";
    const EventoEscrito escrito = GerarEventoCTe(GetParam().evento, versao, true);
    const std::string assinado = assinar(escrito.XML);
    // Gives, for example, V400/eventoCTe_v4.00.xsd: both the folder and the file name follow the
    // layout version.
    const auto noPacote = [&](const std::string& nome) {
        return (sefaz_testing::pastaSchemas().parent_path() / (v400 ? "V400" : "V300") /
                (nome + "_v" + versao + ".xsd"))
            .string();
    };
    std::string mensagem;
    EXPECT_TRUE(ValidarXml(assinado, noPacote("eventoCTe"), mensagem)) << mensagem;
    // The detail is taken from the signed text, so what is checked is what would be sent.
    const std::string detalhe = DetalheDoEvento(assinado);
    EXPECT_TRUE(ValidarXml(detalhe, noPacote(GetParam().schemaDetalhe), mensagem)) << mensagem;
    // xmlsec1 has to be told which element carries the Id the signature points to; here that is
    // infEvento.
    EXPECT_TRUE(sefaz_testing::verificaComXmlsec1(assinado, "infEvento"));
    // 4.00 numbers the sequence with three digits, in the Id too.
    const std::string sequencia = v400 ? "001" : "01";
    EXPECT_TRUE(escrito.Id.ends_with(sequencia)) << escrito.Id;
    // 52 is "ID" plus 6 digits of type plus 44 of key, which gives 54 characters in layout 3.00
    // and 55 in 4.00.
    EXPECT_EQ(escrito.Id.size(), 52 + sequencia.size());
}

InfEvento cartaCorrecaoCentesima() {
    InfEvento evento = cartaCorrecao();
    // Needs three digits, so it fits only the 4.00 layout.
    evento.nSeqEvento = 123;
    return evento;
}

// Each event type runs in both layouts with the same data, so a failure in only one of them points
// to the layout.
INSTANTIATE_TEST_SUITE_P(
    Casos, EventoEsquemaTest,
    ::testing::Values(CasoEsquema{"Cancelamento", cancelamento(), "evCancCTe", "3.00"},
                      CasoEsquema{"CartaCorrecao", cartaCorrecao(), "evCCeCTe", "3.00"},
                      CasoEsquema{"EPEC", epec(kChave), "evEPECCTe", "3.00"},
                      CasoEsquema{"Cancelamento400", cancelamento(), "evCancCTe", "4.00"},
                      CasoEsquema{"CartaCorrecao400", cartaCorrecao(), "evCCeCTe", "4.00"},
                      CasoEsquema{"EPEC400", epec(kChave), "evEPECCTe", "4.00"}),
    [](const auto& caso) { return std::string(caso.param.nome); });

// 4.00 takes sequences up to 999 (3.00 stopped at 99), in the field and in the Id.
TEST(EventoCTe, Leiaute400SequenciaDeTresDigitos) {
    const EventoEscrito escrito = GerarEventoCTe(cartaCorrecaoCentesima(), "4.00", true);
    EXPECT_EQ(escrito.Id, std::string("ID110110") + kChave + "123");
    EXPECT_NE(escrito.XML.find("<nSeqEvento>123</nSeqEvento>"), std::string::npos);
    std::string mensagem;
    EXPECT_TRUE(ValidarXml(
        assinar(escrito.XML),
        (sefaz_testing::pastaSchemas().parent_path() / "V400" / "eventoCTe_v4.00.xsd").string(),
        mensagem))
        << mensagem;
    EXPECT_TRUE(escrito.alertas.empty());
}

TEST(EventoCTe, CartaCorrecaoItemZeroOmitidoTresComDoisDigitosCondicoesFixas) {
    InfEvento evento = cartaCorrecao();
    const std::string xml = GerarEventoCTe(evento, "3.00", true).XML;
    // The closing tag directly after valorAlterado is what proves that item 0 wrote no
    // nroItemAlterado.
    EXPECT_NE(xml.find("<infCorrecao><grupoAlterado>ide</grupoAlterado><campoAlterado>natOp"
                       "</campoAlterado><valorAlterado>PRESTACAO DE SERVICO</valorAlterado>"
                       "</infCorrecao>"),
              std::string::npos);
    EXPECT_NE(xml.find("<nroItemAlterado>03</nroItemAlterado>"), std::string::npos);
    EXPECT_NE(xml.find("<xCondUso>" + std::string(kXCondUso) + "</xCondUso>"), std::string::npos);
    // The conditions text is fixed, so its length is pinned together with one joint between
    // clauses. An added accent, which takes two bytes in UTF-8, or a space after the semicolon
    // would make one of these two checks fail.
    EXPECT_EQ(kXCondUso.size(), 572U);
    EXPECT_NE(kXCondUso.find("prestacao;II - a"), std::string_view::npos);
}

struct CasoOrgao {
    const char* chave;
    TipoEvento tipo;
    int cOrgaoDado;
    int esperado;
};

class OrgaoTest : public ::testing::TestWithParam<CasoOrgao> {};

TEST_P(OrgaoTest, PelaChaveOuPeloValorDado) {
    InfEvento evento = epec(GetParam().chave);
    // epec() supplies the key and the other data; the type is replaced afterwards so that the same
    // event also covers the cancellation cases.
    evento.tpEvento = GetParam().tipo;
    evento.cOrgao = GetParam().cOrgaoDado;
    EXPECT_EQ(OrgaoDoEvento(evento), GetParam().esperado);
}

// For an EPEC the key's state code alone decides: 31 and 53 give 35, 35 and 26 give 43, and the
// unknown 90 gives 0. A given cOrgao of 91 is ignored there. For a cancellation the given value
// wins, and 0 falls back to the first two digits of the key.
INSTANTIATE_TEST_SUITE_P(
    Casos, OrgaoTest,
    ::testing::Values(
        CasoOrgao{"31261211222333000181570010000001231123456788", TipoEvento::teEPEC, 0, 35},
        CasoOrgao{kChave, TipoEvento::teEPEC, 91, 43},
        CasoOrgao{"26261211222333000181570010000001231123456788", TipoEvento::teEPEC, 0, 43},
        CasoOrgao{"53261211222333000181570010000001231123456788", TipoEvento::teEPEC, 0, 35},
        CasoOrgao{"90261211222333000181570010000001231123456788", TipoEvento::teEPEC, 0, 0},
        CasoOrgao{kChave, TipoEvento::teCancelamento, 0, 35},
        CasoOrgao{kChave, TipoEvento::teCancelamento, 91, 91}));

TEST(EventoCTe, EPECLayout300TemTomadorETipo) {
    const std::string xml = GerarEventoCTe(epec(kChave), "3.00", true).XML;
    EXPECT_NE(xml.find("<cOrgao>43</cOrgao>"), std::string::npos);
    // modal 01 and tpCTe 0 are the defaults of the detail, since epec() sets neither. The taker's
    // 14 digits are written as a CNPJ.
    EXPECT_NE(xml.find("<toma4><toma>0</toma><UF>SP</UF><CNPJ>11222333000181</CNPJ>"
                       "<IE>ISENTO</IE></toma4><modal>01</modal><UFIni>SP</UFIni>"
                       "<UFFim>MG</UFFim><tpCTe>0</tpCTe>"
                       "<dhEmi>2026-12-14T09:15:00-03:00</dhEmi>"),
              std::string::npos)
        << xml;
    // Layout 2.00 names the taker group toma04, has no tpCTe and, as called here, writes the time
    // without an offset.
    const std::string antigo = GerarEventoCTe(epec(kChave), "2.00", false).XML;
    EXPECT_NE(antigo.find("<toma04>"), std::string::npos);
    EXPECT_EQ(antigo.find("<tpCTe>"), std::string::npos);
    EXPECT_NE(antigo.find("<dhEvento>2026-12-14T11:00:00</dhEvento>"), std::string::npos);
}

struct CasoEmitente {
    const char* documento;
    const char* trecho;  // expected after tpAmb
};

class EmitenteTest : public ::testing::TestWithParam<CasoEmitente> {};

TEST_P(EmitenteTest, CpfCnpjOuNenhum) {
    InfEvento evento = cancelamento();
    evento.CNPJ = GetParam().documento;
    const std::string xml = GerarEventoCTe(evento, "3.00", true).XML;
    // Anchored between tpAmb and chCTe, so an empty trecho proves that no issuer tag was written
    // at all.
    EXPECT_NE(xml.find(std::string("<tpAmb>2</tpAmb>") + GetParam().trecho + "<chCTe>"),
              std::string::npos)
        << xml;
}

// The count of digits picks the tag: 11 give a CPF, 14 a CNPJ, and 13 fit neither, so the tag is
// left out.
INSTANTIATE_TEST_SUITE_P(Casos, EmitenteTest,
                         ::testing::Values(CasoEmitente{"123.456.789-09", "<CPF>12345678909</CPF>"},
                                           CasoEmitente{"11222333000181",
                                                        "<CNPJ>11222333000181</CNPJ>"},
                                           CasoEmitente{"1122233300018", ""}));

TEST(EventoCTe, FusoDaConfiguracaoDoProcesso) {
    // The time zone configuration is shared by the whole process, so the current one is kept to be
    // put back.
    const xml::TimeZoneConf anterior = xml::ConfiguracaoFusoHorario();
    xml::TimeZoneConf manual;
    manual.setModo(xml::ModoDeteccao::tzManual);
    manual.setTimeZoneStr("-05:00");
    xml::DefinirConfiguracaoFusoHorario(manual);
    const std::string xml = GerarEventoCTe(cancelamento(), "3.00", true).XML;
    // Put back as soon as the text exists, so that tests run later in this process do not inherit
    // -05:00.
    xml::DefinirConfiguracaoFusoHorario(anterior);
    // 11:00 on this process's São Paulo clock is 09:00 at -05:00: the same instant.
    EXPECT_NE(xml.find("<dhEvento>2026-12-14T09:00:00-05:00</dhEvento>"), std::string::npos) << xml;
}

TEST(EventoCTe, IdCurtoGeraAlerta) {
    InfEvento evento = cancelamento();
    // A 4-digit key makes an Id of 2 + 6 + 4 + 2 = 14 characters instead of 54. Both faults are
    // collected as alerts and the XML is still returned, so callers have to look at the list.
    evento.chCTe = "3526";
    const EventoEscrito escrito = GerarEventoCTe(evento, "3.00", true);
    ASSERT_FALSE(escrito.alertas.empty());
    // Joined into one text so that neither the order nor the number of the alerts matters.
    std::string todos;
    for (const auto& alerta : escrito.alertas) {
        todos += alerta + "\n";
    }
    EXPECT_NE(todos.find("ID de Evento inválido"), std::string::npos) << todos;
    EXPECT_NE(todos.find("Chave de CTe inválida"), std::string::npos) << todos;
}

std::string resposta(const char* chave, int cStat) {
    return fmt::format(
        "<retEventoCTe xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"3.00\">"
        "<infEvento Id=\"ID135260000000077\"><tpAmb>2</tpAmb><verAplic>SP-1</verAplic>"
        "<cOrgao>35</cOrgao><cStat>{1}</cStat><xMotivo>Evento registrado e vinculado a CT-e"
        "</xMotivo><chCTe>{0}</chCTe><tpEvento>110111</tpEvento><xEvento>Cancelamento"
        "</xEvento><nSeqEvento>1</nSeqEvento><dhRegEvento>2026-12-14T11:00:05-03:00"
        "</dhRegEvento><nProt>135260000000077</nProt></infEvento></retEventoCTe>",
        chave, cStat);
}

TEST(RetEventoCTe, ResultadoResumoEEventoProcessado) {
    const std::string assinado = assinar(GerarEventoCTe(cancelamento(), "3.00", true).XML);
    const std::string texto = resposta(kChave, 135);
    RetEventoCTe retorno;
    ASSERT_TRUE(LerRetEventoCTe(texto, retorno));
    ASSERT_EQ(retorno.retEvento.size(), 1U);
    // The answer has a cStat only inside infEvento, so the general status is taken from the single
    // result.
    EXPECT_EQ(retorno.cStat, 135);
    EXPECT_EQ(retorno.retEvento[0].nProt, "135260000000077");
    EXPECT_EQ(ResumoEvento(retorno),
              "Versão Layout: 3.00 \r\nAmbiente: 2 \r\nVersão Aplicativo: SP-1 \r\n"
              "Status Código: 135 \r\nStatus Descrição: Evento registrado e vinculado a CT-e \r\n"
              "Recebimento: 14/12/2026 11:00:05 \r\n");

    // Takes the result's original text, not its parsed fields, so the authority's XML goes into
    // the file as it was received.
    const std::string proc =
        MontarProcEventoCTe(assinado, 1, retorno.retEvento[0].textoOriginal, "3.00");
    // Position 0 means that the text starts with this element, without an XML declaration. The
    // inner eventoCTe has no xmlns and inherits it from the new root.
    EXPECT_EQ(proc.find("<procEventoCTe versao=\"3.00\" xmlns=\"http://www.portalfiscal.inf.br/"
                        "cte\"><eventoCTe versao=\"3.00\"><infEvento Id=\"ID110111"),
              0U);
    std::string mensagem;
    EXPECT_TRUE(ValidarXml(proc, schema("procEventoCTe_v3.00.xsd"), mensagem)) << mensagem;
    // The signature covers the canonical form of infEvento, namespace included. It survives the
    // move under a new root only because the inherited namespace is the one that was signed.
    EXPECT_TRUE(sefaz_testing::verificaComXmlsec1(proc, "infEvento"));

    // Read back as a stored processed event: the event and its result.
    RetEventoCTe lido;
    // The same reader takes the stored file, where the event and its result come together;
    // temEvento tells this case from a bare answer.
    ASSERT_TRUE(LerRetEventoCTe(proc, lido));
    EXPECT_TRUE(lido.temEvento);
    EXPECT_EQ(lido.evento.Id, "ID1101113526121122233300018157001000000123112345678801");
    EXPECT_EQ(lido.evento.detEvento.xJust, "Erro na digitacao do valor do frete");
    EXPECT_FALSE(lido.signature.SignatureValue.empty());
    EXPECT_EQ(lido.retEvento.size(), 1U);
    EXPECT_EQ(lido.retEvento[0].nProt, "135260000000077");
}

TEST(RetEventoCTe, SemResultadoTemUmVazio) {
    RetEventoCTe retorno;
    ASSERT_TRUE(LerRetEventoCTe("<retEventoCTe versao=\"3.00\"></retEventoCTe>", retorno));
    // An answer without infEvento still yields one empty result, so index 0 can be read after any
    // successful call.
    EXPECT_EQ(retorno.retEvento.size(), 1U);
    // An error page is not an event answer: the function returns false and does not throw.
    EXPECT_FALSE(LerRetEventoCTe("<html>502</html>", retorno));
}

TEST(ObterNomeArquivoEvento, PorTipo) {
    EventoCTe eventos;
    eventos.idLote = "7";
    // The only event is a cancellation throughout, so the file name follows the type passed in and
    // not the event's own type.
    eventos.Evento.push_back({cancelamento(), {}, {}});
    // A correction letter is named by the batch number; the two types below use the key of the
    // first event.
    EXPECT_EQ(ObterNomeArquivoEvento(eventos, TipoEvento::teCCe), "7-cce.xml");
    EXPECT_EQ(ObterNomeArquivoEvento(eventos, TipoEvento::teCancelamento),
              std::string(kChave) + "-can-eve.xml");
    EXPECT_EQ(ObterNomeArquivoEvento(eventos, TipoEvento::teEPEC),
              std::string(kChave) + "-ped-epec.xml");
    // A type without a file name of its own throws, so nothing gets saved under an empty or shared
    // name.
    EXPECT_THROW(ObterNomeArquivoEvento(eventos, TipoEvento::teGTV), xml::DFeException);
}

}  // namespace
}  // namespace cte::sefaz
