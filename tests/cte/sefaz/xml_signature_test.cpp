// Signing documents as xmlsec1 verifies them, and accepting only the right authority's.
#include "cte/sefaz/xml_signature.h"
#include "cte/sefaz/certificate_store.h"
#include "cte/sefaz/document_signing.h"
#include "cte/sefaz/signature_verification.h"
#include "cte/xml/dfe_exception.h"
#include "sefaz_test_support.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>

namespace cte::sefaz {
namespace {

using sefaz_testing::certificadoEmpresa;
using sefaz_testing::fixture;
using sefaz_testing::verificaComXmlsec1;

// Signs XML fixtures with a test company certificate and checks the results through outside tools,
// xmlsec1 and xmllint, as well as through the library's own reader and verifier. Tests usually get
// a fresh DFeSSL from sslDaEmpresa, pass a fixture and its document element to Assinar, then
// examine the returned text. Text changes made by signing, such as dropped line breaks or
// declarations, must come before the digest, so those tests pair a text check with a verification.
// The last tests go through AssinarConhecimento, which also compares the emitter with the
// certificate and fills the model.
std::size_t ocorrencias(const std::string& texto, const std::string& parte) {
    std::size_t total = 0;
    // The search resumes one character past each hit, so overlapping matches count too: "aa"
    // occurs twice in "aaa".
    for (auto pos = texto.find(parte); pos != std::string::npos; pos = texto.find(parte, pos + 1)) {
        ++total;
    }
    return total;
}

// The caller owns the signer and must keep the pointer alive while using references to it. A
// separate instance per call keeps settings such as digest from leaking between tests.
std::unique_ptr<DFeSSL> sslDaEmpresa() {
    auto ssl =
        std::make_unique<DFeSSL>(RepositorioCertificados(sefaz_testing::pastaCertificados()));
    // The serial number selects the certificate in the folder; the verification test reads the
    // authority file of this same certificate.
    ssl->NumeroSerie = certificadoEmpresa().NumeroSerie;
    return ssl;
}

// One signing case. The signature goes just before the closing tag of elementoDocumento, while
// elementoAssinado is the inner element handed to xmlsec1, so the two must not be swapped.
struct Documento {
    const char* arquivo;
    const char* elementoDocumento;
    const char* elementoAssinado;
    const char* schema;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// Documento. Without it, failures would print the struct as raw bytes.
void PrintTo(const Documento& doc, std::ostream* saida) {
    *saida << doc.arquivo;
}

class AssinaturaDeDocumento : public ::testing::TestWithParam<Documento> {};

// What the authority checks: the signature verifies against the issuing authority, sits as
// the last child of the document element, and the text carries the clean-up's guarantees.
TEST_P(AssinaturaDeDocumento, VerificaComXmlsec1EFicaNoFimDoElementoDoDocumento) {
    const Documento& doc = GetParam();
    auto dono = sslDaEmpresa();
    DFeSSL& ssl = *dono;
    const std::string original = fixture(doc.arquivo);
    const std::string assinado = ssl.Assinar(original, doc.elementoDocumento);

    EXPECT_TRUE(verificaComXmlsec1(assinado, doc.elementoAssinado));
    EXPECT_TRUE(sefaz_testing::validaComXmllint(assinado, doc.schema));
    const std::string fechamento = std::string("</") + doc.elementoDocumento + ">";
    // Fatal on failure, because the prefix comparison below assumes that the signature sits right
    // before the closing tag.
    ASSERT_TRUE(assinado.ends_with("</Signature>" + fechamento));
    // Everything before the signature is the input, byte for byte.
    const auto assinatura = assinado.find("<Signature ");
    // rfind picks the last closing tag, so the original is cut exactly where the signature was
    // inserted.
    EXPECT_EQ(assinado.substr(0, assinatura), original.substr(0, original.rfind(fechamento)));
    EXPECT_EQ(ocorrencias(assinado, "<X509Certificate>"), 1u);
    EXPECT_EQ(assinado.find_first_of("\r\n"), std::string::npos);
    const model::Signature valores = LerAssinatura(assinado);
    EXPECT_EQ(valores.X509Certificate, ssl.certificado()->base64());
    EXPECT_EQ(valores.SignatureValue.find(' '), std::string::npos);
    // A 20-byte digest fills seven base64 groups of four characters, padding included, hence 28.
    // No digest was chosen here, so this also pins the default.
    EXPECT_EQ(valores.DigestValue.size(), 28u);  // SHA-1 in base64
}

// A further document type needs its own row here, with its fixture, both element names and its
// schema.
INSTANTIATE_TEST_SUITE_P(
    Documentos, AssinaturaDeDocumento,
    ::testing::Values(Documento{"cte_rodoviario.xml", "CTe", "infCte", "cte_v3.00.xsd"},
                      Documento{"evento_cancelamento.xml", "eventoCTe", "infEvento",
                                "eventoCTe_v3.00.xsd"},
                      Documento{"inutilizacao.xml", "inutCTe", "infInut", "inutCTe_v3.00.xsd"}));

TEST(AssinarXml, ReassinarUmTextoAssinadoNaoCriaSegundoModelo) {
    auto dono = sslDaEmpresa();
    DFeSSL& ssl = *dono;
    const std::string uma = ssl.Assinar(fixture("cte_rodoviario.xml"), "CTe");
    // The input already carries a signature, so signing must refill the existing values instead of
    // appending another block.
    const std::string duas = ssl.Assinar(uma, "CTe");
    EXPECT_EQ(ocorrencias(duas, "<Signature "), 1u);
    EXPECT_EQ(ocorrencias(duas, "<X509Certificate>"), 1u);
    // RSA PKCS#1 v1.5 is deterministic: the same key over the same text gives the same value.
    EXPECT_EQ(duas, uma);
    EXPECT_TRUE(verificaComXmlsec1(duas, "infCte"));
}

TEST(AssinarXml, ResumosMaisFortesVerificam) {
    for (const SSLDgst digest : {SSLDgst::dgstSHA256, SSLDgst::dgstSHA512}) {
        auto dono = sslDaEmpresa();
        DFeSSL& ssl = *dono;
        // Must be set before Assinar, since the choice decides the algorithm URI written into the
        // signature.
        ssl.digest = digest;
        const std::string assinado = ssl.Assinar(fixture("cte_rodoviario.xml"), "CTe");
        EXPECT_NE(assinado.find(digest == SSLDgst::dgstSHA256 ? "xmldsig-more#rsa-sha256"
                                                              : "xmldsig-more#rsa-sha512"),
                  std::string::npos);
        EXPECT_TRUE(verificaComXmlsec1(assinado, "infCte"));
    }
}

// The clean-up drops line breaks from the whole text; taking them out only after the digest
// would ship a document whose signature no longer matches.
TEST(AssinarXml, QuebrasDeLinhaSaemAntesDoResumo) {
    auto dono = sslDaEmpresa();
    DFeSSL& ssl = *dono;
    std::string comQuebras = fixture("cte_rodoviario.xml");
    // One break goes between elements and the next one inside a text value. Both places matter,
    // because canonicalization keeps whitespace in content and the digest covers it. The fixture
    // must contain both markers: insert throws when find returns npos.
    comQuebras.insert(comQuebras.find("<ide>"), "\r\n  ");
    comQuebras.insert(comQuebras.find("não empilhar"), "\n");
    const std::string assinado = ssl.Assinar(comQuebras, "CTe");
    EXPECT_EQ(assinado.find_first_of("\r\n"), std::string::npos);
    EXPECT_TRUE(verificaComXmlsec1(assinado, "infCte"));
}

// A declaration naming another encoding is dropped (the text is UTF-8); dropped only after
// the digest, the accented text would have been signed as Latin-1.
TEST(AssinarXml, DeclaracaoQueNaoEhUTF8SaiAntesDoResumo) {
    auto dono = sslDaEmpresa();
    DFeSSL& ssl = *dono;
    std::string texto = fixture("cte_rodoviario.xml");
    // The +2 takes in the "?>" itself. Only the label changes: the bytes stay UTF-8, so the
    // declaration now contradicts the text.
    texto.replace(0, texto.find("?>") + 2, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>");
    const std::string assinado = ssl.Assinar(texto, "CTe");
    EXPECT_TRUE(assinado.starts_with("<CTe xmlns="));
    EXPECT_TRUE(verificaComXmlsec1(assinado, "infCte"));
}

TEST(AssinarXml, DeclaracaoUTF8DaEntradaFicaNaFrente) {
    auto dono = sslDaEmpresa();
    DFeSSL& ssl = *dono;
    std::string texto = fixture("cte_rodoviario.xml");
    // Single quotes and lower case are deliberate differences from the usual spelling: an accepted
    // declaration must come through unchanged, not rewritten.
    texto.replace(0, texto.find("?>") + 2, "<?xml version='1.0' encoding='utf-8'?>");
    EXPECT_TRUE(
        ssl.Assinar(texto, "CTe").starts_with("<?xml version='1.0' encoding='utf-8'?><CTe "));
}

// Malformed input ends in a message, never in a crash or a half-signed text.
TEST(AssinarXml, EntradasMalformadas) {
    auto dono = sslDaEmpresa();
    // The rows fail at different stages: no closing tag, text that cannot be parsed, a
    // "<signature" that is only a comment and so no element, an empty Signature, and a Reference
    // to #CTe1 when the only Id is "outro". The second row also lacks </CTe>, yet it must report
    // the parse error.
    const struct {
        std::string xml;
        std::string mensagem;
    } casos[] = {
        {"", "Não encontrei final do elemento: </CTe>"},
        {"<CTe><infCte Id=\"CTe1\"/><Signature",
         "Não foi possível carregar XML\r\n<CTe><infCte Id=\"CTe1\"/><Signature"},
        {"<CTe><infCte Id=\"CTe1\"/><!-- <signature --></CTe>",
         "É preciso carregar o template antes de assinar."},
        {"<CTe><infCte Id=\"CTe1\"/><Signature "
         "xmlns=\"http://www.w3.org/2000/09/xmldsig#\"/></CTe>",
         "Assinatura Falhou."},
        {"<CTe><infCte Id=\"outro\"/><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">"
         "<SignedInfo><CanonicalizationMethod "
         "Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
         "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/>"
         "<Reference URI=\"#CTe1\"><DigestMethod "
         "Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/>"
         "<DigestValue></DigestValue></Reference></SignedInfo><SignatureValue></SignatureValue>"
         "</Signature></CTe>",
         "Assinatura Falhou."},
    };
    for (const auto& caso : casos) {
        try {
            dono->Assinar(caso.xml, "CTe");
            // Records the failure without leaving the test, so the remaining rows still run.
            ADD_FAILURE() << "assinou: " << caso.xml;
        } catch (const xml::DFeException& erro) {
            EXPECT_EQ(erro.what(), caso.mensagem);
        }
    }
}

TEST(VerificarAssinatura, AceitaSoODocumentoIntactoDaAutoridadeCerta) {
    auto dono = sslDaEmpresa();
    const std::string assinado = dono->Assinar(fixture("cte_rodoviario.xml"), "CTe");
    const std::string ac = testing_support::lerArquivo(certificadoEmpresa().arquivoAC);
    EXPECT_TRUE(VerificarAssinatura(assinado, ac).valida);
    // With no authority given, the intact document is still accepted.
    EXPECT_TRUE(VerificarAssinatura(assinado, std::nullopt).valida);

    std::string alterado = assinado;
    // Swaps one amount for another and leaves the XML well formed, so the rejection comes from the
    // digest and not from parsing.
    alterado.replace(alterado.find("1500.00"), 7, "1.00");
    const auto resultado = VerificarAssinatura(alterado, ac);
    EXPECT_FALSE(resultado.valida);
    EXPECT_EQ(resultado.motivo, "Assinatura inválida: o documento foi alterado depois de assinado");

    testing_support::PastaTemporaria outra;
    // A second certificate with the same CNPJ but its own authority. The signed text is intact, so
    // only the authority can cause the refusal.
    const auto outraAC = CriarCertificadoTeste(
        {.CNPJ = "11222333000181", .RazaoSocial = "OUTRA", .pasta = outra.caminho()});
    EXPECT_FALSE(
        VerificarAssinatura(assinado, testing_support::lerArquivo(outraAC.arquivoAC)).valida);
    EXPECT_EQ(VerificarAssinatura(fixture("cte_rodoviario.xml"), ac).motivo,
              "O XML não tem assinatura");
}

// Fills just the fields these tests need. Model 57 and number 123 agree with the key in the
// fixture's Id; the emitter varies so that a mismatch can be provoked.
model::Conhecimento conhecimentoRodoviario(const std::string& cnpjEmitente) {
    model::Conhecimento conhecimento;
    conhecimento.CTe.ide.modelo = 57;
    conhecimento.CTe.ide.nCT = 123;
    conhecimento.CTe.emit.CNPJ = cnpjEmitente;
    return conhecimento;
}

TEST(AssinarConhecimento, GuardaOTextoAssinadoELeDeVoltaAAssinatura) {
    auto dono = sslDaEmpresa();
    DFeSSL& ssl = *dono;
    auto conhecimento = conhecimentoRodoviario("11222333000181");
    std::string semDeclaracao = fixture("cte_rodoviario.xml");
    // Removing the declaration shows that AssinarConhecimento supplies a UTF-8 one, whereas
    // Assinar alone leaves a text without it.
    semDeclaracao.erase(0, semDeclaracao.find("?>") + 2);

    AssinarConhecimento(conhecimento, semDeclaracao, ssl);

    EXPECT_TRUE(conhecimento.XMLAssinado.starts_with(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><CTe xmlns="));
    // The original text is replaced too, so both fields hold the signed version.
    EXPECT_EQ(conhecimento.XMLOriginal, conhecimento.XMLAssinado);
    const auto& assinatura = conhecimento.CTe.signature;
    EXPECT_EQ(assinatura.URI, "#CTe35261211222333000181570010000001231123456788");
    // Looks for the model's values inside their tags in the stored text, so the model cannot drift
    // from what was signed.
    EXPECT_NE(
        conhecimento.XMLAssinado.find("<DigestValue>" + assinatura.DigestValue + "</DigestValue>"),
        std::string::npos);
    EXPECT_NE(conhecimento.XMLAssinado.find("<SignatureValue>" + assinatura.SignatureValue +
                                            "</SignatureValue>"),
              std::string::npos);
    EXPECT_EQ(assinatura.X509Certificate, ssl.certificado()->base64());
}

TEST(AssinarConhecimento, EmitenteDeOutraEmpresaNaoEhAssinadoNemAlterado) {
    auto dono = sslDaEmpresa();
    DFeSSL& ssl = *dono;
    // The XML still carries the company's CNPJ in its key; only the model differs, so the refusal
    // must come from the model's emitter.
    auto conhecimento = conhecimentoRodoviario("33444555000181");
    try {
        AssinarConhecimento(conhecimento, fixture("cte_rodoviario.xml"), ssl);
        FAIL();
    } catch (const xml::DFeException& erro) {
        EXPECT_STREQ(erro.what(), "O CNPJ do Documento é diferente do CNPJ do Certificado Digital");
    }
    // The check has to run before anything is stored: after a refusal both the text and the
    // signature values remain empty.
    EXPECT_TRUE(conhecimento.XMLAssinado.empty());
    EXPECT_TRUE(conhecimento.CTe.signature.SignatureValue.empty());
}

}  // namespace
}  // namespace cte::sefaz
