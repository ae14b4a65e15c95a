// The QR code of a CT-e: the address per state and form, the signed contingency form, and the
// authorities' rejections the simulator gives for a wrong one.
#include <gtest/gtest.h>

#include <openssl/pem.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "conferencia_qrcode.h"
#include "cte/sefaz/certificate_store.h"
#include "cte/sefaz/dfe_ssl.h"
#include "cte/sefaz/document_signing.h"
#include "cte/xml/cte_reader.h"
#include "cte/xml/cte_writer.h"
#include "cte/xml/digits.h"
#include "cte/xml/qrcode_cte.h"
#include "cte/xml/state_codes.h"
#include "documento_xml.h"
#include "platform/process.h"
#include "sefaz_test_support.h"
#include "support/cte_exemplos.h"
#include "support/temp_dir.h"

namespace cte::sefaz {
namespace {

using model::TipoAmbiente;
using model::TipoEmissao;

// One row of the address table: the document's state, model, emission form and environment go in,
// and the address without its query part comes out.
struct Endereco {
    const char* uf;
    int modelo;
    TipoEmissao forma;
    TipoAmbiente ambiente;
    const char* esperado;  // what the published list gives for that authoriser
};

// Adds nothing to the base class; it gives TEST_P and the instantiation a name to share.
class EnderecoQRCode : public testing::TestWithParam<Endereco> {};

TEST_P(EnderecoQRCode, DoAutorizadorDaUFNoAmbiente) {
    const Endereco& caso = GetParam();
    model::CTe cte;
    cte.ide.modelo = caso.modelo;
    cte.ide.cUF = xml::UFparaCodigo(caso.uf);
    cte.ide.tpEmis = caso.forma;
    cte.ide.tpAmb = caso.ambiente;
    // Any 44 digits will do, because the address is chosen from the ide fields and the key is only
    // appended to it. The check digit is not verified here.
    const std::string chave(44, '7');
    const std::string ambiente = caso.ambiente == TipoAmbiente::taProducao ? "1" : "2";
    // The expected text has no sign even for the MT row in the FS-DA form: this function builds
    // the plain address, and the sign appears only in documents that went through
    // AssinarConhecimento.
    EXPECT_EQ(xml::MontarQRCodeCTe(cte, chave),
              std::string(caso.esperado) + "?chCTe=" + chave + "&tpAmb=" + ambiente);
}

// The rows cover states with their own portal (SP, MT, MG) and states served by another: PE gets
// the SP address and BA the SVRS one. The SVRS address is the same in both environments, so there
// only tpAmb tells them apart, while SP has a separate homologation host.
INSTANTIATE_TEST_SUITE_P(
    Autorizadores, EnderecoQRCode,
    testing::Values(Endereco{"SP", 57, TipoEmissao::teNormal, TipoAmbiente::taProducao,
                             "https://nfe.fazenda.sp.gov.br/CTeConsulta/qrCode"},
                    Endereco{"SP", 57, TipoEmissao::teNormal, TipoAmbiente::taHomologacao,
                             "https://homologacao.nfe.fazenda.sp.gov.br/CTeConsulta/qrCode"},
                    Endereco{"MT", 67, TipoEmissao::teFSDA, TipoAmbiente::taProducao,
                             "https://www.sefaz.mt.gov.br/cte/qrcode"},
                    Endereco{"BA", 57, TipoEmissao::teNormal, TipoAmbiente::taHomologacao,
                             "https://dfe-portal.svrs.rs.gov.br/cte/qrCode"},
                    Endereco{"PE", 57, TipoEmissao::teNormal, TipoAmbiente::taProducao,
                             "https://nfe.fazenda.sp.gov.br/CTeConsulta/qrCode"},
                    Endereco{"MG", 57, TipoEmissao::teDPEC, TipoAmbiente::taProducao,
                             "https://portalcte.fazenda.mg.gov.br/portalcte/sistema/qrcode.xhtml"},
                    // A document of an SVC form is answered by the contingency authoriser's portal.
                    Endereco{"SP", 57, TipoEmissao::teSVCRS, TipoAmbiente::taProducao,
                             "https://dfe-portal.svrs.rs.gov.br/cte/qrCode"},
                    Endereco{"RS", 57, TipoEmissao::teSVCSP, TipoAmbiente::taHomologacao,
                             "https://homologacao.nfe.fazenda.sp.gov.br/CTeConsulta/qrCode"}));

// A document of the test company's certificate, written as the component writes it.
model::Conhecimento escrito(TipoEmissao forma) {
    model::Conhecimento conhecimento;
    conhecimento.CTe = cte_exemplos::cteRodoviario();
    conhecimento.CTe.emit.CNPJ = "11222333000181";
    conhecimento.CTe.ide.tpEmis = forma;
    // The contingency forms need the date and time of entry and a justification in the document; a
    // normal one goes without them.
    if (forma != TipoEmissao::teNormal) {
        conhecimento.CTe.ide.dhCont = cte_exemplos::dataHora(2026, 12, 10, 14);
        conhecimento.CTe.ide.xJust = "SEM COMUNICACAO COM A SEFAZ AUTORIZADORA";
    }
    // The writer works on the model inside the returned object, so the XML text and the model stay
    // a matching pair for the signing that follows.
    xml::CTeW escritor(conhecimento.CTe);
    escritor.GerarXml();
    conhecimento.XMLOriginal = escritor.gerador.ArquivoFormatoXML;
    return conhecimento;
}

// Signs the written document with the company's certificate. Afterwards XMLAssinado holds the
// signed text and the model's infCTeSupl the QR code, which the tests below compare with each
// other.
model::Conhecimento assinado(TipoEmissao forma) {
    model::Conhecimento conhecimento = escrito(forma);
    DFeSSL ssl{RepositorioCertificados(sefaz_testing::pastaCertificados())};
    ssl.NumeroSerie = sefaz_testing::certificadoEmpresa().NumeroSerie;
    AssinarConhecimento(conhecimento, conhecimento.XMLOriginal, ssl);
    return conhecimento;
}

// Returns what lies between the two marks, or an empty string when either is missing. The search
// for fim starts at inicio itself, so fim must not occur within inicio. For "a=QUJD</x>" with "a="
// and "</x>", de is 0 and ate is 6, which gives the four characters "QUJD".
std::string entre(const std::string& texto, const std::string& inicio, const std::string& fim) {
    const std::size_t de = texto.find(inicio);
    const std::size_t ate = texto.find(fim, de);
    return de == std::string::npos || ate == std::string::npos
               ? std::string()
               : texto.substr(de + inicio.size(), ate - de - inicio.size());
}

TEST(QRCodeNoXml, NormalForaDoInfCteSemAssinaturaEValido) {
    const model::Conhecimento conhecimento = assinado(TipoEmissao::teNormal);
    const std::string& xml = conhecimento.XMLAssinado;
    const std::string chave = xml::SomenteDigitos(conhecimento.CTe.infCTe.Id);
    // Fixes the order of the elements: the supplement stands after infCte and before Signature. It
    // is outside the signed element, so the signature on infCte does not cover the QR code. In the
    // XML text the ampersand is written as an entity.
    EXPECT_NE(xml.find("</infCte><infCTeSupl><qrCodCTe>https://nfe.fazenda.sp.gov.br/CTeConsulta/"
                       "qrCode?chCTe=" +
                       chave + "&amp;tpAmb=1</qrCodCTe></infCTeSupl><Signature"),
              std::string::npos)
        << xml;
    EXPECT_TRUE(sefaz_testing::validaComXmllint(xml, "cte_v3.00.xsd"));
    EXPECT_TRUE(sefaz_testing::verificaComXmlsec1(xml, "infCte"));

    // Reading the document back must undo the escaping, giving a plain ampersand before tpAmb.
    model::CTe lido;
    xml::CTeR leitor(lido);
    leitor.leitor.setArquivo(xml);
    leitor.LerXml();
    EXPECT_EQ(lido.infCTeSupl.qrCodCTe,
              "https://nfe.fazenda.sp.gov.br/CTeConsulta/qrCode?chCTe=" + chave + "&tpAmb=1");
}

// The sign checked by openssl itself against the certificate in the document.
TEST(QRCodeNoXml, ContingenciaLevaAChaveAssinadaPeloCertificado) {
    const model::Conhecimento conhecimento = assinado(TipoEmissao::teFSDA);
    const std::string& xml = conhecimento.XMLAssinado;
    EXPECT_TRUE(sefaz_testing::validaComXmllint(xml, "cte_v3.00.xsd"));
    EXPECT_TRUE(sefaz_testing::verificaComXmlsec1(xml, "infCte"));
    const std::string chave = xml::SomenteDigitos(conhecimento.CTe.infCTe.Id);
    // The sign is the last parameter, so it runs up to the closing tag. Base64 has no characters
    // that XML escapes, so the text taken from the document can be compared directly with the
    // model's value.
    const std::string sign = entre(xml, "&amp;sign=", "</qrCodCTe>");
    ASSERT_FALSE(sign.empty()) << xml;
    EXPECT_EQ(conhecimento.CTe.infCTeSupl.qrCodCTe,
              "https://nfe.fazenda.sp.gov.br/CTeConsulta/qrCode?chCTe=" + chave +
                  "&tpAmb=1&sign=" + sign);

    const testing_support::PastaTemporaria pasta;
    const auto caminho = [&](const char* nome) { return (pasta.caminho() / nome).string(); };
    {
        // Exports the certificate to PEM for the openssl commands. The file is closed before they
        // run, as buffered data might otherwise not be on disk yet.
        DFeSSL ssl{RepositorioCertificados(sefaz_testing::pastaCertificados())};
        ssl.NumeroSerie = sefaz_testing::certificadoEmpresa().NumeroSerie;
        std::FILE* arquivo = std::fopen(caminho("cert.pem").c_str(), "w");
        ASSERT_NE(arquivo, nullptr);
        PEM_write_X509(arquivo, ssl.certificado()->x509());
        std::fclose(arquivo);
        // Written without a line break, because openssl hashes the exact bytes of the file and the
        // sign covers the 44 digits alone. The break after the base64 text in the next file does
        // no harm, as decoding ignores it.
        std::ofstream(caminho("chave.txt")) << chave;
        std::ofstream(caminho("sign.b64")) << sign << "\n";
    }
    // The two preparation steps are asserted: without the public key or the decoded sign, the
    // verification below would fail for an unrelated reason.
    ASSERT_EQ(platform::startProgram("openssl",
                                     {"x509", "-in", caminho("cert.pem"), "-pubkey", "-noout",
                                      "-out", caminho("pub.pem")},
                                     true),
              0);
    ASSERT_EQ(
        platform::startProgram(
            "openssl",
            {"base64", "-d", "-A", "-in", caminho("sign.b64"), "-out", caminho("sign.bin")}, true),
        0);
    // Exit code 0 means the RSA signature over the SHA-1 digest of the key matches the
    // certificate's public key.
    EXPECT_EQ(platform::startProgram("openssl",
                                     {"dgst", "-sha1", "-verify", caminho("pub.pem"), "-signature",
                                      caminho("sign.bin"), caminho("chave.txt")},
                                     true),
              0);
}

// One change to a signed document and the rejection it must cause; an empty cStat means the
// simulator must accept the result. The name becomes part of the test name, so it must be unique
// and use only characters GoogleTest allows there.
struct Adulteracao {
    const char* nome;
    TipoEmissao forma;
    std::function<std::string(std::string)> mudar;
    std::optional<int> cStat;
};

// Replaces the first occurrence only and returns the text unchanged when there is none.
std::string trocar(std::string texto, const std::string& de, const std::string& para) {
    const std::size_t posicao = texto.find(de);
    return posicao == std::string::npos ? texto : texto.replace(posicao, de.size(), para);
}

class RejeicaoQRCode : public testing::TestWithParam<Adulteracao> {};

TEST_P(RejeicaoQRCode, ComOCodigoDaAutoridade) {
    const Adulteracao& caso = GetParam();
    // The change is made after signing, on the finished text, so the sign and the rest of the
    // document remain as the component produced them.
    const std::string texto = caso.mudar(assinado(caso.forma).XMLAssinado);
    const simulador::DocumentoXml documento(texto);
    // A change must leave well-formed XML, or the check would be judging a broken document instead
    // of its QR code.
    ASSERT_TRUE(documento.valido());
    EXPECT_EQ(simulador::FalhaQRCode(documento.raiz()), caso.cStat) << texto;
    // A code the simulator can return must also have a reason text to send with it.
    if (caso.cStat) {
        EXPECT_TRUE(simulador::MotivoQRCode(*caso.cStat).has_value());
    }
}

// Has static storage, so the lambdas below use it without capturing it. They read it only when a
// test runs, after it has been initialised.
const std::string kSP = "https://nfe.fazenda.sp.gov.br/CTeConsulta/qrCode";

// The first three rows must pass, among them one showing that the address is compared without
// regard to case. The others break one thing each, giving the codes 850 to 855.
INSTANTIATE_TEST_SUITE_P(
    Simulador, RejeicaoQRCode,
    testing::Values(
        Adulteracao{"NormalCerto", TipoEmissao::teNormal, [](std::string texto) { return texto; },
                    std::nullopt},
        Adulteracao{"ContingenciaCerta", TipoEmissao::teFSDA,
                    [](std::string texto) { return texto; }, std::nullopt},
        Adulteracao{"MaiusculasNoEndereco", TipoEmissao::teNormal,
                    [](std::string texto) { return trocar(texto, "qrCode?", "QRCODE?"); },
                    std::nullopt},
        Adulteracao{"Ausente", TipoEmissao::teNormal,
                    [](std::string texto) {
                        const std::size_t de = texto.find("<infCTeSupl>");
                        const std::size_t ate = texto.find("</infCTeSupl>");
                        // 13 is the length of the closing tag, so the whole element goes, both
                        // tags included.
                        return texto.erase(de, ate + 13 - de);
                    },
                    850},
        Adulteracao{
            "OutroEndereco", TipoEmissao::teNormal,
            [](std::string texto) { return trocar(texto, kSP, "https://example.com/qrCode"); },
            851},
        Adulteracao{"EnderecoDeHomologacao", TipoEmissao::teNormal,
                    [](std::string texto) {
                        // The host is a genuine one but belongs to the other environment, while
                        // the document says tpAmb 1; the address must fit the document's own
                        // environment.
                        return trocar(texto, "https://nfe.", "https://homologacao.nfe.");
                    },
                    851},
        Adulteracao{"OutraChave", TipoEmissao::teNormal,
                    [](std::string texto) { return trocar(texto, "?chCTe=35", "?chCTe=41"); }, 852},
        Adulteracao{"ContingenciaSemSign", TipoEmissao::teFSDA,
                    [](std::string texto) {
                        const std::size_t de = texto.find("&amp;sign=");
                        // Erases up to the closing tag but not the tag itself, leaving a
                        // contingency document with a well-formed QR code of the normal form.
                        return texto.erase(de, texto.find("</qrCodCTe>") - de);
                    },
                    853},
        Adulteracao{"NormalComSign", TipoEmissao::teNormal,
                    [](std::string texto) {
                        return trocar(texto, "&amp;tpAmb=1</qrCodCTe>",
                                      "&amp;tpAmb=1&amp;sign=QUJD</qrCodCTe>");
                    },
                    854},
        Adulteracao{"SignDeOutraChave", TipoEmissao::teFSDA,
                    [](std::string texto) {
                        // 10 is the length of the searched mark, so de points at the first
                        // character of the sign.
                        const std::size_t de = texto.find("&amp;sign=") + 10;
                        // Four base64 characters are swapped for four others, so the length and
                        // the alphabet stay valid and only the signature is wrong. The choice
                        // ensures a real change: a sign starting with "A" gets "BBBB", any other
                        // gets "AAAA".
                        return texto.replace(de, 4, texto[de] == 'A' ? "BBBB" : "AAAA");
                    },
                    855}),
    [](const testing::TestParamInfo<Adulteracao>& parametro) { return parametro.param.nome; });

}  // namespace
}  // namespace cte::sefaz
