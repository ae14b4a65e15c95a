// The signature template put into a document, and the cleaning of signed text.
#include "cte/sefaz/signature_template.h"
#include "cte/xml/dfe_exception.h"

#include <gtest/gtest.h>

namespace cte::sefaz {
namespace {

// Pins the exact text at each step around signing: the empty signature template, the place where
// it enters a document, the Id its reference points to, and the cleaning of the text once signed.
// kModeloSHA1 is the shared expectation: the SHA-256 test edits a copy of it and the insertion
// test splices it into a document. The digest, signature and certificate elements are empty in the
// template, while LimparTextoAssinado is tested on text where they are filled. Failures are
// checked by the full message of the DFeException.
const std::string kModeloSHA1 =
    "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
    "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\" />"
    "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\" />"
    "<Reference URI=\"#ID1\"><Transforms>"
    "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\" />"
    "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\" />"
    "</Transforms><DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\" />"
    "<DigestValue></DigestValue></Reference></SignedInfo><SignatureValue></SignatureValue>"
    "<KeyInfo><X509Data><X509Certificate></X509Certificate></X509Data></KeyInfo></Signature>";

TEST(ModeloAssinatura, TextoExato) {
    // The Id is passed bare; the template itself adds the # in front of it in the Reference URI.
    EXPECT_EQ(ModeloAssinatura("ID1", SSLDgst::dgstSHA1), kModeloSHA1);
}

TEST(ModeloAssinatura, ResumosMaisFortesTrocamSoOsAlgoritmos) {
    std::string esperado = kModeloSHA1;
    // The length given to replace is that of the old address, because the new one is longer and
    // lies under another base address.
    esperado.replace(esperado.find("http://www.w3.org/2000/09/xmldsig#rsa-sha1"),
                     std::string_view("http://www.w3.org/2000/09/xmldsig#rsa-sha1").size(),
                     "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256");
    // This search cannot hit the signature method by mistake: there the # is followed by rsa-sha1,
    // not by sha1. Canonicalization and transforms stay as they are for the stronger digest.
    esperado.replace(esperado.find("http://www.w3.org/2000/09/xmldsig#sha1"),
                     std::string_view("http://www.w3.org/2000/09/xmldsig#sha1").size(),
                     "http://www.w3.org/2001/04/xmlenc#sha256");
    EXPECT_EQ(ModeloAssinatura("ID1", SSLDgst::dgstSHA256), esperado);
}

TEST(InserirModeloAssinatura, AntesDoUltimoFechamentoDoElementoDoDocumento) {
    // An inner element of the same name must not take the template.
    const std::string xml =
        "<a><CTe xmlns=\"x\"><infCte versao=\"3.00\" Id=\"ID1\"><CTe></CTe></infCte></CTe></a>";
    // The call receives no Id, so ID1 in the template has to come from the document. The template
    // goes before the last </CTe>; before the first one it would land inside infCte, the very
    // element its reference covers.
    EXPECT_EQ(InserirModeloAssinatura(xml, "CTe", SSLDgst::dgstSHA1),
              "<a><CTe xmlns=\"x\"><infCte versao=\"3.00\" Id=\"ID1\"><CTe></CTe></infCte>" +
                  kModeloSHA1 + "</CTe></a>");
}

TEST(InserirModeloAssinatura, ElementoDoDocumentoAusente) {
    try {
        // The text has a valid Id, so the failure can come only from the missing closing tag of
        // eventoCTe.
        InserirModeloAssinatura("<inutCTe><infInut Id=\"ID1\"/></inutCTe>", "eventoCTe",
                                SSLDgst::dgstSHA1);
        FAIL();
    } catch (const xml::DFeException& erro) {
        // EXPECT_STREQ compares the characters; EXPECT_EQ on two char pointers would compare
        // addresses.
        EXPECT_STREQ(erro.what(), "Não encontrei final do elemento: </eventoCTe>");
    }
}

// A null erro marks a case that must return id. Otherwise id is not looked at and the call must
// throw with the text in erro.
struct CasoId {
    const char* xml;
    const char* id;    // expected value
    const char* erro;  // or the expected failure
};

// googletest finds this function by argument lookup and uses it to show the parameter; without it
// the struct would be printed as raw bytes.
void PrintTo(const CasoId& caso, std::ostream* saida) {
    *saida << caso.xml;
}

class PrimeiroIdTest : public ::testing::TestWithParam<CasoId> {};

TEST_P(PrimeiroIdTest, ValorOuErro) {
    const CasoId& caso = GetParam();
    if (caso.erro == nullptr) {
        EXPECT_EQ(PrimeiroId(caso.xml), caso.id);
        return;
    }
    try {
        PrimeiroId(caso.xml);
        FAIL() << caso.xml;
    } catch (const xml::DFeException& erro) {
        EXPECT_STREQ(erro.what(), caso.erro);
    }
}

// The first Id in document order wins, so CTe1 is taken and the nested CTe2 is not. cteId and xId
// merely end in the same letters and are passed over; a tab before the name and single quotes
// around the value are both accepted. A document without an Id gives an empty string, not an
// error, while a missing opening or closing quote has a message of its own.
INSTANTIATE_TEST_SUITE_P(
    Casos, PrimeiroIdTest,
    ::testing::Values(CasoId{"<a><b Id=\"CTe1\"><c Id=\"CTe2\"/></b></a>", "CTe1", nullptr},
                      CasoId{"<a cteId=\"X\" xId=\"Y\"><b\tId='Z'/></a>", "Z", nullptr},
                      CasoId{"<a><b versao=\"3.00\"/></a>", "", nullptr},
                      CasoId{"<a Id=CTe1>", nullptr, "Não encontrei inicio do URI: aspas inicial"},
                      CasoId{"<a Id=\"CTe1>", nullptr,
                             "Não encontrei inicio do URI: aspas final"}));

struct CasoLimpeza {
    const char* nome;
    std::string entrada;
    std::string esperado;
};

void PrintTo(const CasoLimpeza& caso, std::ostream* saida) {
    *saida << caso.nome;
}

class LimpezaTest : public ::testing::TestWithParam<CasoLimpeza> {};

TEST_P(LimpezaTest, TextoExato) {
    EXPECT_EQ(LimparTextoAssinado(GetParam().entrada), GetParam().esperado);
}

// Line breaks go even from inside a value, so 1, a break and 2 become 12. An ISO-8859-1
// declaration is removed and a utf-8 one is kept. Of several certificates the last stays. Blanks
// are removed inside SignatureValue and X509Certificate, but the attribute "1 2" and the content
// of y keep theirs.
INSTANTIATE_TEST_SUITE_P(
    Casos, LimpezaTest,
    ::testing::Values(
        CasoLimpeza{"QuebrasDeLinha", "<a>\r\n<b>1\n2</b>\r</a>", "<a><b>12</b></a>"},
        CasoLimpeza{"DeclaracaoLatin1Sai", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<a/>",
                    "<a/>"},
        CasoLimpeza{"DeclaracaoUTF8Fica", "<?xml version=\"1.0\" encoding=\"utf-8\"?><a/>",
                    "<?xml version=\"1.0\" encoding=\"utf-8\"?><a/>"},
        CasoLimpeza{"SoOUltimoCertificado",
                    "<KeyInfo><X509Data><X509Certificate>AC</X509Certificate><X509Certificate>"
                    "EMPRESA</X509Certificate></X509Data></KeyInfo>",
                    "<KeyInfo><X509Data><X509Certificate>EMPRESA</X509Certificate></X509Data>"
                    "</KeyInfo>"},
        CasoLimpeza{"SemBrancosNosValores",
                    "<x a=\"1 2\"/><SignatureValue>AB CD\nEF</SignatureValue><KeyInfo><X509Data>"
                    "<X509Certificate>MI IC</X509Certificate></X509Data></KeyInfo><y> z </y>",
                    "<x a=\"1 2\"/><SignatureValue>ABCDEF</SignatureValue><KeyInfo><X509Data>"
                    "<X509Certificate>MIIC</X509Certificate></X509Data></KeyInfo><y> z </y>"}),
    [](const auto& caso) { return std::string(caso.param.nome); });

TEST(LimparTextoAssinado, CertificadoDadoOcupaOX509Data) {
    // A certificate passed in replaces those in the text: both X509Data blocks, with A and B,
    // collapse into a single one holding C.
    EXPECT_EQ(LimparTextoAssinado("<KeyInfo><X509Data><X509Certificate>A</X509Certificate>"
                                  "</X509Data><X509Data><X509Certificate>B</X509Certificate>"
                                  "</X509Data></KeyInfo>",
                                  "C"),
              "<KeyInfo><X509Data><X509Certificate>C</X509Certificate></X509Data></KeyInfo>");
    // Without any X509Data the block is still written, and the former content of KeyInfo, here
    // KeyName, is dropped.
    EXPECT_EQ(LimparTextoAssinado("<KeyInfo><KeyName>k</KeyName></KeyInfo>", "C"),
              "<KeyInfo><X509Data><X509Certificate>C</X509Certificate></X509Data></KeyInfo>");
}

}  // namespace
}  // namespace cte::sefaz
