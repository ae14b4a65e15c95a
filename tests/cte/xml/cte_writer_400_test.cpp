// The writer in layout 4.00: versions, the regime, IBS/CBS, the QR code and what 4.00 dropped.
#include "cte/xml/cte_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "cte/sefaz/schema_validation.h"
#include "cte/xml/access_key.h"
#include "support/cte_exemplos.h"
#include "support/fuso_fixo.h"

namespace cte::xml {
namespace {

// Alerts are matched by a piece of their text, so a test need not repeat the whole message.
bool algumCom(const std::vector<std::string>& alertas, std::string_view trecho) {
    return std::ranges::any_of(
        alertas, [&](const std::string& alerta) { return alerta.find(trecho) != alerta.npos; });
}

// Keeps the alerts of the last write beside the text that escrever returns, so a test can check
// both. The document is taken by reference because its key is filled in by the writing and the
// tests read it afterwards.
class CTeW400Test : public testing_support::ComFusoFixo {
  protected:
    // Written twice, as the run does: the QR code carries the key the first write made.
    std::string escrever(model::CTe& cte) {
        CTeW(cte).GerarXml();
        // substr(3) drops the "CTe" in front of the key. Before the first write the Id may not be
        // the one this document ends up with, so this line cannot come earlier.
        cte.infCTeSupl.qrCodCTe = cte_exemplos::qrCodeHomologacaoSP(cte.infCTe.Id.substr(3));
        CTeW escritor(cte);
        escritor.GerarXml();
        // Only the second writer's alerts are kept; those of the first write, made before the QR
        // code was set, are dropped.
        alertas_ = escritor.gerador.ListaDeAlertas;
        return escritor.gerador.ArquivoFormatoXML;
    }

    std::vector<std::string> alertas_;
};

// Starts from the processed example, so the text has a cteProc root, a signature and a protocol;
// the checks on protCTe and on the processed schema need them.
model::CTe rodoviario400() {
    model::CTe cte = cte_exemplos::cteRodoviarioProcessado();
    cte_exemplos::leiaute400(cte);
    return cte;
}

TEST_F(CTeW400Test, VersoesRegimeEQRCodeForaDaParteAssinada) {
    model::CTe cte = rodoviario400();
    const std::string xml = escrever(cte);
    // front() is evaluated only when the check fails, that is, when there is at least one alert;
    // on an empty list it would be undefined.
    EXPECT_TRUE(alertas_.empty()) << alertas_.front();
    EXPECT_TRUE(xml.starts_with(
        "<cteProc versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/cte\"><CTe "
        "xmlns=\"http://www.portalfiscal.inf.br/cte\"><infCte versao=\"4.00\""))
        << xml.substr(0, 200);
    EXPECT_NE(xml.find("<infModal versaoModal=\"4.00\">"), std::string::npos);
    EXPECT_NE(xml.find("</enderEmit><CRT>3</CRT></emit>"), std::string::npos);
    // One unbroken piece from </infCte> to <Signature, which proves that the supplement sits
    // between the two and outside the signed infCte.
    const std::string qr = "</infCte><infCTeSupl><qrCodCTe>" +
                           cte_exemplos::qrCodeHomologacaoSP(cte.infCTe.Id.substr(3)) +
                           "</qrCodCTe></infCTeSupl><Signature";
    std::string esperado = qr;
    std::string::size_type e = 0;
    while ((e = esperado.find("&tpAmb", e)) != std::string::npos) {
        // In XML text the & of the address must be written as &amp;, so the expected piece is
        // changed the same way: &tpAmb becomes &amp;tpAmb. One character gives way to five, and
        // adding 5 moves e from the & to the t that follows.
        esperado.replace(e, 1, "&amp;");
        e += 5;
    }
    EXPECT_NE(xml.find(esperado), std::string::npos) << xml;
    EXPECT_NE(xml.find("<protCTe versao=\"4.00\">"), std::string::npos);
}

TEST_F(CTeW400Test, IBSCBSEOTotalDoDocumentoFechamOsImpostos) {
    model::CTe cte = rodoviario400();
    const std::string xml = escrever(cte);
    // The values follow from the base of 1850.00: 0.10% is 1.85 and 0.90% is 16.65. The municipal
    // share is zero but still written, and vIBS adds both shares, 1.85 + 0.00. The piece ends at
    // </imp>, so nothing may follow the total.
    EXPECT_NE(xml.find("<IBSCBS><CST>000</CST><cClassTrib>000001</cClassTrib><gIBSCBS>"
                       "<vBC>1850.00</vBC><gIBSUF><pIBSUF>0.10</pIBSUF><vIBSUF>1.85</vIBSUF>"
                       "</gIBSUF><gIBSMun><pIBSMun>0.00</pIBSMun><vIBSMun>0.00</vIBSMun>"
                       "</gIBSMun><vIBS>1.85</vIBS><gCBS><pCBS>0.90</pCBS><vCBS>16.65</vCBS>"
                       "</gCBS></gIBSCBS></IBSCBS><vTotDFe>1850.00</vTotDFe></imp>"),
              std::string::npos)
        << xml;
}

TEST_F(CTeW400Test, AliquotaComQuatroCasasEIsencaoSemGrupoDeValores) {
    model::CTe cte = rodoviario400();
    // 1250 units are 0.1250. The example's own rate is written 0.10, so the longer form appears
    // only when two decimals would lose digits.
    cte.imp.IBSCBS.pIBSUF = model::Currency::fromUnits(1250);
    std::string xml = escrever(cte);
    EXPECT_NE(xml.find("<pIBSUF>0.1250</pIBSUF>"), std::string::npos);

    // The rates set so far stay in the document; with this CST the writer leaves out the group of
    // values all the same.
    cte.imp.IBSCBS.CST = "410";
    cte.imp.IBSCBS.cClassTrib = "410001";
    xml = escrever(cte);
    EXPECT_NE(xml.find("<IBSCBS><CST>410</CST><cClassTrib>410001</cClassTrib></IBSCBS>"),
              std::string::npos)
        << xml;
}

// A Simples Nacional carrier is left without the group and without the total.
TEST_F(CTeW400Test, SemCSTNaoHaGrupoNemTotal) {
    model::CTe cte = rodoviario400();
    cte.emit.CRT = 1;
    // Only the group is emptied here. vTotDFe is left as the example set it, and the text must
    // still not show it.
    cte.imp.IBSCBS = {};
    const std::string xml = escrever(cte);
    EXPECT_EQ(xml.find("IBSCBS"), std::string::npos);
    EXPECT_EQ(xml.find("vTotDFe"), std::string::npos);
    EXPECT_NE(xml.find("<CRT>1</CRT>"), std::string::npos);
}

TEST_F(CTeW400Test, FaltasDo400ViramAlertas) {
    struct Caso {
        const char* nome;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*mudar)(model::CTe&);
        const char* alerta;
    };
    const Caso casos[] = {
        {"sem regime", [](model::CTe& cte) { cte.emit.CRT = 0; }, "CRT"},
        {"anulação", [](model::CTe& cte) { cte.ide.tpCTe = model::TipoCTe::tcAnulacao; },
         "CT-e de anulação não existe no leiaute 4.00"},
    };
    for (const Caso& caso : casos) {
        model::CTe cte = rodoviario400();
        caso.mudar(cte);
        const std::string xml = escrever(cte);
        EXPECT_TRUE(algumCom(alertas_, caso.alerta)) << caso.nome;
        // Matters for the annulment case: besides the alert, the writer must leave its group out
        // of the text.
        EXPECT_EQ(xml.find("<infCteAnu>"), std::string::npos) << caso.nome;
    }
    // The QR code 4.00 requires is made from the document when none is given.
    model::CTe semQRCode = rodoviario400();
    // Written directly and not through escrever, which would fill in the QR code between its two
    // writes.
    semQRCode.infCTeSupl.qrCodCTe.clear();
    CTeW escritor(semQRCode);
    EXPECT_TRUE(escritor.GerarXml());
    EXPECT_NE(escritor.gerador.ArquivoFormatoXML.find("<infCTeSupl><qrCodCTe>https://"),
              std::string::npos);
}

// 4.00 substitutes by the key alone; 3.00 keeps the taker's document.
TEST_F(CTeW400Test, SubstitutoSoPelaChave) {
    model::CTe cte = cte_exemplos::cteRodoviario();
    cte.ide.tpCTe = model::TipoCTe::tcSubstituto;
    cte.infCTeNorm.infCteSub.chCte = std::string(cte_exemplos::kChaveComplementada);
    cte.infCTeNorm.infCteSub.tomaICMS.refNFe = std::string(cte_exemplos::kChaveNFe1);
    // A separate copy for the 3.00 write, because the writer changes its document and cte is still
    // to be turned into 4.00.
    model::CTe de300 = cte;
    CTeW escritor300(de300);
    escritor300.GerarXml();
    EXPECT_NE(escritor300.gerador.ArquivoFormatoXML.find("<tomaICMS>"), std::string::npos);

    cte_exemplos::leiaute400(cte);
    const std::string xml = escrever(cte);
    // The group closes right after the key although tomaICMS is still filled in the document, so
    // the layout decides what is written and not the data.
    EXPECT_NE(xml.find("<infCteSub><chCte>" + std::string(cte_exemplos::kChaveComplementada) +
                       "</chCte></infCteSub>"),
              std::string::npos)
        << xml;
}

TEST_F(CTeW400Test, CTeOSTemVersaoNaRaizENoModal) {
    model::CTe cte = cte_exemplos::cteOS();
    cte_exemplos::leiaute400(cte);
    const std::string xml = escrever(cte);
    // Here the root itself carries versao, after the namespace; in the CT-e above the CTe element
    // has none and the version stands on cteProc and infCte.
    EXPECT_TRUE(xml.starts_with(
        "<CTeOS xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\"><infCte "
        "versao=\"4.00\""))
        << xml.substr(0, 200);
    EXPECT_NE(xml.find("<infModal versaoModal=\"4.00\">"), std::string::npos);
    EXPECT_NE(xml.find("</infTribFed><IBSCBS>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<vTotDFe>4200.00</vTotDFe></imp>"), std::string::npos);
}

// An emitter with an alphanumeric CNPJ, and an NF-e of a shipper with one: both keys are
// written with their letters, without an alert, and the document passes the schema.
TEST_F(CTeW400Test, ChavesDeCNPJAlfanumericoComAsLetras) {
    model::CTe cte = rodoviario400();
    cte.emit.CNPJ = "12ABC34501DE35";
    // Model 55 makes this the key of an NF-e, and nCT then holds the number of that invoice.
    // Building it with the same routine gives it a correct check digit despite the letters.
    const std::string chaveNFe = MontarChaveAcesso({.cUF = 35,
                                                    .dhEmi = cte.ide.dhEmi,
                                                    .CNPJ = "98XYZ76501AB46",
                                                    .modelo = 55,
                                                    .serie = 1,
                                                    .nCT = 4471,
                                                    .cCT = 13572468});
    // Checked before it is used, so that a fault in building the key is not mistaken for a fault
    // of the writer.
    ASSERT_TRUE(ConferirChaveAcesso(chaveNFe)) << chaveNFe;
    cte.infCTeNorm.infDoc.infNFe[0].chave = chaveNFe;
    const std::string xml = escrever(cte);
    EXPECT_TRUE(alertas_.empty()) << alertas_.front();
    const std::string chave = cte.infCTe.Id.substr(3);
    // The CNPJ starts at index 6 of the key, after two digits of state and four of year and month,
    // and takes 14 characters.
    EXPECT_EQ(chave.substr(6, 14), "12ABC34501DE35");
    EXPECT_TRUE(ConferirChaveAcesso(chave)) << chave;
    EXPECT_NE(xml.find("<chave>" + chaveNFe + "</chave>"), std::string::npos) << xml;
    std::string erro;
    EXPECT_TRUE(sefaz::ValidarXml(
        xml, (std::filesystem::path(QV_PROGRAM_DIR) / "Schemas/V400/procCTe_v4.00.xsd").string(),
        erro))
        << erro;
}

// What is stored once authorised: the document with the authority's protocol, CT-e and CT-e OS.
TEST_F(CTeW400Test, ProcessadoPassaNoSchemaDoProcessado) {
    model::CTe os = cte_exemplos::cteOS();
    cte_exemplos::leiaute400(os);
    // The protocol is borrowed from the road example and names that document's key, so the next
    // line puts the CT-e OS key in its place.
    os.procCTe = rodoviario400().procCTe;
    os.procCTe.chCTe = std::string(cte_exemplos::kChaveOS);
    cte_exemplos::assinaturaFicticia(os);
    struct Caso {
        model::CTe cte;
        const char* schema;
    };
    // Each case is copied out of the list, whose elements are const, because escrever needs a
    // document it can change.
    for (Caso caso :
         {Caso{rodoviario400(), "procCTe_v4.00.xsd"}, Caso{os, "procCTeOS_v4.00.xsd"}}) {
        const std::string xml = escrever(caso.cte);
        EXPECT_TRUE(alertas_.empty()) << caso.schema;
        std::string erro;
        EXPECT_TRUE(sefaz::ValidarXml(
            xml, (std::filesystem::path(QV_PROGRAM_DIR) / "Schemas/V400" / caso.schema).string(),
            erro))
            << caso.schema << ": " << erro << "\n"
            << xml;
    }
}

}  // namespace
}  // namespace cte::xml
