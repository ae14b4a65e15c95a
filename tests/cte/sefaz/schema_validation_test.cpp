// Schema validation: which schema file is chosen, and a CT-e checked in data and modal.
#include "cte/sefaz/schema_validation.h"
#include "cte/sefaz/dfe_ssl.h"
#include "cte/sefaz/document_signing.h"
#include "cte/xml/dfe_exception.h"
#include "sefaz_test_support.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace cte::sefaz {
namespace {

namespace fs = std::filesystem;
using sefaz_testing::fixture;
using sefaz_testing::pastaSchemas;

// Checks two layers: NomesSchema turns a layout, modal or event type plus a version into a schema
// path, and ValidarXml and ValidarConhecimento apply such a path to a text. A wrong document makes
// ValidarXml return false and fill the message, while an unusable schema makes it throw.
// ValidarConhecimento throws in both its data step and its modal step and leaves the short and
// full texts in the document. erroDe turns a thrown DFeException into its text, or "sem erro", so
// that messages can be compared; other exception types pass through it.
std::string erroDe(const std::function<void()>& passo) {
    try {
        passo();
    } catch (const xml::DFeException& erro) {
        return erro.what();
    }
    return "sem erro";
}

// Changes the first occurrence only. ASSERT_NE returns from this helper alone, so when the text is
// not found the test is marked failed but its body goes on with the XML unchanged.
void substituir(std::string& texto, const std::string& de, const std::string& para) {
    const auto pos = texto.find(de);
    ASSERT_NE(pos, std::string::npos) << de;
    texto.replace(pos, de.size(), para);
}

TEST(NomesSchema, ArquivosDaPastaEntregue) {
    NomesSchema nomes(pastaSchemas());
    const fs::path pasta = pastaSchemas();
    // "CTe" names the file "cte_v3.00.xsd": listed names are compared ignoring case.
    EXPECT_EQ(nomes.GerarNomeArqSchema(LayOutCTe::LayCTeRecepcao, 3.00),
              (pasta / "cte_v3.00.xsd").string());
    EXPECT_EQ(nomes.GerarNomeArqSchema(LayOutCTe::LayCTeRecepcaoOS, 3.00),
              (pasta / "cteOS_v3.00.xsd").string());
    EXPECT_EQ(nomes.GerarNomeArqSchema(LayOutCTe::LayCTeEvento, 3.00),
              (pasta / "eventoCTe_v3.00.xsd").string());
    EXPECT_EQ(nomes.GerarNomeArqSchemaModal("rodo", 3.00),
              (pasta / "cteModalRodoviario_v3.00.xsd").string());
    EXPECT_EQ(nomes.GerarNomeArqSchemaModal("rodoOS", 3.00),
              (pasta / "cteModalRodoviarioOS_v3.00.xsd").string());
    EXPECT_EQ(nomes.GerarNomeArqSchemaEvento(110111, 3.00),
              (pasta / "evCancCTe_v3.00.xsd").string());
    // An event type without a schema gives an empty name, not an exception.
    EXPECT_EQ(nomes.GerarNomeArqSchemaEvento(999999, 3.00), "");

    // No cancellation schema in a 3.00 folder: no file, and validation says so.
    const std::string cancelamento = nomes.GerarNomeArqSchema(LayOutCTe::LayCTeCancelamento, 3.00);
    EXPECT_EQ(cancelamento, "");
    std::string mensagem;
    EXPECT_EQ(erroDe([&] { ValidarXml("<a/>", cancelamento, mensagem); }),
              "Arquivo de Schema não especificado");
}

TEST(NomesSchema, MaiorVersaoQueNaoPassaDaPedida) {
    testing_support::PastaTemporaria pasta;
    // The folder mixes upper and lower case, holds a CTeOS file whose version lies between two CTe
    // versions, and has one name whose version is not a number.
    for (const char* arquivo :
         {"CTe_v1.04.xsd", "cte_v2.00.xsd", "CTe_v3.00.xsd", "CTeOS_v2.50.xsd", "CTe_vX.YY.xsd"}) {
        testing_support::gravarArquivo(pasta.caminho() / arquivo, "<x/>");
    }
    NomesSchema nomes(pasta.caminho());
    struct Caso {
        double versao;
        const char* arquivo;
    };
    // The highest version not above the requested one wins: 2.99 takes the 2.00 file, 1.50 takes
    // 1.04, and 4.00 falls back to 3.00. CTeOS_v2.50 must not answer for 2.99, as it belongs to
    // another layout. 1.00 is below the lowest file and gives an empty name.
    for (const Caso caso :
         {Caso{3.00, "CTe_v3.00.xsd"}, Caso{2.99, "cte_v2.00.xsd"}, Caso{2.00, "cte_v2.00.xsd"},
          Caso{1.50, "CTe_v1.04.xsd"}, Caso{4.00, "CTe_v3.00.xsd"}, Caso{1.00, ""}}) {
        // An empty name is kept as an empty string, because joining it to the folder would give
        // the folder's own path.
        const std::string esperado =
            *caso.arquivo ? (pasta.caminho() / caso.arquivo).string() : std::string();
        EXPECT_EQ(nomes.GerarNomeArqSchema(LayOutCTe::LayCTeRecepcao, caso.versao), esperado)
            << caso.versao;
    }
}

TEST(NomesSchema, PastaSemSchemas) {
    testing_support::PastaTemporaria vazia;
    // Construction sits outside erroDe because an empty folder is reported only when a name is
    // asked for. Having no schemas at all throws, unlike a folder that merely lacks a suitable
    // one.
    NomesSchema nomes(vazia.caminho());
    EXPECT_EQ(erroDe([&] { nomes.GerarNomeArqSchema(LayOutCTe::LayCTeRecepcao, 3.00); }),
              "Nenhum arquivo de Schema encontrado na pasta: \r\n" + vazia.str());
    // A new folder is listed again.
    nomes.mudarPasta(pastaSchemas());
    EXPECT_NE(nomes.GerarNomeArqSchema(LayOutCTe::LayCTeRecepcao, 3.00), "");
}

// The 4.00 package ships beside 3.00: each schema compiles here (with DFeTiposBasicos and the
// signature schema it includes) and tells a valid request from one with a field out of place.
TEST(ValidarXml, PacoteDaVersao400) {
    const fs::path pasta = pastaSchemas().parent_path() / "V400";
    const std::string schema = (pasta / "consStatServCTe_v4.00.xsd").string();
    std::string mensagem;
    EXPECT_TRUE(
        ValidarXml("<consStatServCTe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/"
                   "cte\"><tpAmb>2</tpAmb><cUF>35</cUF><xServ>STATUS</xServ>"
                   "</consStatServCTe>",
                   schema, mensagem))
        << mensagem;
    // The same request without cUF, so the only difference from the accepted text is the missing
    // field.
    EXPECT_FALSE(
        ValidarXml("<consStatServCTe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/"
                   "cte\"><tpAmb>2</tpAmb><xServ>STATUS</xServ></consStatServCTe>",
                   schema, mensagem));
    for (const char* principal :
         {"cte_v4.00.xsd", "cteOS_v4.00.xsd", "eventoCTe_v4.00.xsd", "procCTe_v4.00.xsd",
          "consSitCTe_v4.00.xsd", "cteModalRodoviario_v4.00.xsd", "evCancCTe_v4.00.xsd",
          "evCCeCTe_v4.00.xsd", "evEPECCTe_v4.00.xsd"}) {
        // The result is ignored because <a/> is not expected to be valid; a schema that fails to
        // compile would show as an exception.
        EXPECT_NO_THROW(ValidarXml("<a/>", (pasta / principal).string(), mensagem)) << principal;
    }
}

TEST(ValidarXml, ArquivoDeSchemaInexistente) {
    std::string mensagem;
    // A missing schema file throws and names the path, so it cannot be mistaken for an invalid
    // document, which returns false.
    EXPECT_EQ(erroDe([&] { ValidarXml("<a/>", "/nao/existe/cte_v3.00.xsd", mensagem); }),
              "Arquivo \r\n/nao/existe/cte_v3.00.xsd\r\nNão encontrado");
}

TEST(ValidarXml, TextoQueNaoCarregaDizLinhaEPosicao) {
    std::string mensagem;
    const std::string schema = (pastaSchemas() / "cte_v3.00.xsd").string();
    // The second line, "<infCte></CTe>", has 14 characters, so the parser reports position 15,
    // just after the wrong closing tag. Text that cannot be parsed returns false instead of
    // throwing.
    EXPECT_FALSE(ValidarXml("<CTe>\n<infCte></CTe>", schema, mensagem));
    EXPECT_TRUE(mensagem.starts_with(
        "Não foi possível carregar o arquivo.\r\nErr: 76, Lin: 2, Pos: 15 - Opening and ending "
        "tag mismatch: infCte line 2 and CTe"))
        << mensagem;
}

// One signed CT-e for the validation tests.
class ValidarConhecimentoTest : public ::testing::Test {
  protected:
    static std::string assinado(const std::string& xml) {
        DFeSSL ssl(RepositorioCertificados(sefaz_testing::pastaCertificados()));
        // certificadoEmpresa() creates the day's certificate folder when it does not exist yet, so
        // it has to run before Assinar looks for this serial number there.
        ssl.NumeroSerie = sefaz_testing::certificadoEmpresa().NumeroSerie;
        return ssl.Assinar(xml, "CTe");
    }
    model::Conhecimento conhecimento(const std::string& xml) {
        model::Conhecimento doc;
        doc.CTe.ide.modelo = 57;
        // The number and the alert both reappear in the expected error texts: "Conhecimento: 123",
        // a line break, then the alert.
        doc.CTe.ide.nCT = 123;
        doc.Alertas = "Alerta do gerador";
        doc.XMLAssinado = xml;
        return doc;
    }
    NomesSchema nomes_{pastaSchemas()};
};

TEST_F(ValidarConhecimentoTest, CTeAssinadoPassaEmAmbosOsSchemas) {
    auto doc = conhecimento(assinado(fixture("cte_rodoviario.xml")));
    EXPECT_NO_THROW(ValidarConhecimento(doc, nomes_));
    // The alert set by conhecimento() does not count as an error: on success the error text stays
    // empty.
    EXPECT_EQ(doc.ErroValidacao, "");
    // The same check as the command-line validator would make.
    std::string mensagem;
    EXPECT_TRUE(ValidarXml(doc.XMLAssinado, (pastaSchemas() / "cte_v3.00.xsd").string(), mensagem))
        << mensagem;
}

TEST_F(ValidarConhecimentoTest, SemAssinaturaFalhaNosDados) {
    auto doc = conhecimento("");
    // With XMLAssinado empty, the text checked is XMLOriginal. The same fixture passes once
    // signed, so the missing child element is the signature.
    doc.XMLOriginal = fixture("cte_rodoviario.xml");
    const std::string erro = erroDe([&] { ValidarConhecimento(doc, nomes_); });
    EXPECT_EQ(doc.ErroValidacao,
              "Falha na validação dos dados do Conhecimento: 123\r\nAlerta do gerador");
    EXPECT_TRUE(erro.starts_with(doc.ErroValidacao + "\r\nLinha 1: Element "
                                                     "'{http://www.portalfiscal.inf.br/cte}CTe': "
                                                     "Missing child element(s)."))
        << erro;
    // By default the exception carries the full text, which is the short one followed by the
    // schema's own message.
    EXPECT_EQ(erro, doc.ErroValidacaoCompleto);
}

// The CT-e schema lets the modal through unchecked; only the separate modal step sees it.
TEST_F(ValidarConhecimentoTest, ModalInvalidoFalhaNoModal) {
    std::string xml = assinado(fixture("cte_rodoviario.xml"));
    // Edited after signing, so the digest no longer matches. The schema steps look at structure
    // only, which leaves RNTRC as the one thing to fail.
    substituir(xml, "<RNTRC>12345678</RNTRC>", "<RNTRC>ABC</RNTRC>");
    auto doc = conhecimento(xml);
    const std::string erro = erroDe([&] { ValidarConhecimento(doc, nomes_); });
    EXPECT_EQ(doc.ErroValidacao,
              "Falha na validação do Modal do Conhecimento: 123\r\nAlerta do gerador");
    EXPECT_NE(erro.find("RNTRC"), std::string::npos) << erro;
    EXPECT_EQ(erro, doc.ErroValidacaoCompleto);

    // Without the schema message on screen the short text is raised.
    EXPECT_EQ(erroDe([&] { ValidarConhecimento(doc, nomes_, false); }), doc.ErroValidacao);

    // A complementary CT-e has no modal step.
    doc.CTe.ide.tpCTe = model::TipoCTe::tcComplemento;
    // RNTRC is still "ABC" in this document, so passing shows that the modal was not examined.
    EXPECT_NO_THROW(ValidarConhecimento(doc, nomes_));
}

TEST_F(ValidarConhecimentoTest, DadoInvalidoFalhaNosDados) {
    std::string xml = assinado(fixture("cte_rodoviario.xml"));
    // The schema takes a dot as the decimal mark and no thousands mark, so the Brazilian way of
    // writing the amount is refused by the data step before the modal is reached.
    substituir(xml, "<vTPrest>1500.00</vTPrest>", "<vTPrest>1.500,00</vTPrest>");
    auto doc = conhecimento(xml);
    const std::string erro = erroDe([&] { ValidarConhecimento(doc, nomes_); });
    EXPECT_TRUE(erro.starts_with(
        "Falha na validação dos dados do Conhecimento: 123\r\nAlerta do gerador\r\n"))
        << erro;
    EXPECT_NE(erro.find("vTPrest"), std::string::npos) << erro;
}

TEST_F(ValidarConhecimentoTest, CteProcValidaSoOCTeDeDentro) {
    std::string cte = assinado(fixture("cte_rodoviario.xml"));
    // An XML declaration may stand only at the start of a document, so it is cut before the CT-e
    // is nested in cteProc. The +2 skips the "?>" itself, which relies on the signed text having a
    // declaration.
    cte.erase(0, cte.find("?>") + 2);
    // The made-up element inside protCTe matches no protocol layout, so the test passes only if
    // the wrapper and the protocol are left out of the check.
    const std::string proc =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><cteProc "
        "xmlns=\"http://www.portalfiscal.inf.br/cte\" "
        "versao=\"3.00\">" +
        cte + "<protCTe versao=\"3.00\"><qualquer/></protCTe></cteProc>";
    auto doc = conhecimento(proc);
    EXPECT_NO_THROW(ValidarConhecimento(doc, nomes_));
}

}  // namespace
}  // namespace cte::sefaz
