// Reading stored CT-e and CT-e OS into the model: every group, older layouts, failures.
#include "cte/xml/cte_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

#include "cte/model/conhecimentos.h"
#include "cte/model/enum_codes.h"
#include "cte/xml/carregar_conhecimentos.h"
#include "platform/date_time.h"
#include "support/temp_dir.h"

namespace {

using namespace cte::model;
using cte::xml::LoadFromString;

// The path starts at the source root given by QV_SOURCE_DIR, so the tests do not depend on the
// folder they are run from.
std::string fixture(const std::string& nome) {
    return testing_support::lerArquivo(std::filesystem::path(QV_SOURCE_DIR) /
                                       "tests/cte/xml/fixtures" / nome);
}

// Uses EXPECT because the ASSERT macros need a function returning void. With any count other than
// one it returns a default CTe instead of indexing the list, so the caller's checks fail with
// their own labels and nothing is read out of range. The result is a copy, since the list ends
// with the function.
CTe lerUm(const std::string& texto) {
    Conhecimentos lista;
    EXPECT_TRUE(LoadFromString(lista, texto));
    EXPECT_EQ(lista.Count(), 1u);
    return lista.Count() == 1 ? lista[0].CTe : CTe();
}

// A bare CT-e around the given content of infCte.
std::string cte(const std::string& conteudo, const std::string& versao = "3.00") {
    // The Id is fixed and has to be there: a document without a key or a version is refused with
    // an exception, as FalhasDeLeitura shows. The version is a parameter because some fields are
    // read in certain layouts and ignored in others.
    return "<CTe xmlns=\"http://www.portalfiscal.inf.br/cte\"><infCte versao=\"" + versao +
           "\" Id=\"CTe35261223456789000195570010000000011000000017\">" + conteudo +
           "</infCte></CTe>";
}

// In this format nn stands for minutes, as mm is the month. A field that holds just a date comes
// out with 00:00:00, which is why many expected values end that way.
std::string data(platform::TDateTime valor) {
    return platform::formatDateTime("yyyy-mm-dd hh:nn:ss", valor);
}

// Turns a member into the code the XML uses, as a std::string that can be joined to other values.
// Comparing codes also keeps leading zeros, such as 01 and 07.
template <typename Enum>
std::string codigo(Enum valor) {
    return std::string(enumToCode(valor));
}

// One check: a function that picks a value out of the document and the text it must give. Turning
// values into text lets numbers, dates, amounts and enums share one table. In RegrasDeLeitura
// campo is not a label but the XML to be read.
struct CampoEsperado {
    const char* campo;
    std::function<std::string(const CTe&)> valor;
    std::string esperado;
};

// EXPECT lets the table run to its end, so one run reports every field that differs, each under
// its label.
void conferir(const CTe& lido, const std::vector<CampoEsperado>& casos) {
    for (const auto& caso : casos) {
        EXPECT_EQ(caso.valor(lido), caso.esperado) << caso.campo;
    }
}

// One signed document of layout 3.00 is read once and then checked field by field. Amounts are
// shown with four decimals, whatever the file had, and the version is a floating-point number,
// hence 3.000000.
TEST(CTeR, RodoviarioAssinadoTodosOsGrupos) {
    const CTe lido = lerUm(fixture("cte_rodoviario_assinado.xml"));
    conferir(
        lido,
        {
            {"Id", [](const CTe& c) { return c.infCTe.Id; },
             "CTe35261223456789000195570010000002021246813570"},
            {"versao", [](const CTe& c) { return std::to_string(c.infCTe.versao); }, "3.000000"},
            {"cCT", [](const CTe& c) { return std::to_string(c.ide.cCT); }, "1246813"},
            {"mod", [](const CTe& c) { return std::to_string(c.ide.modelo); }, "57"},
            {"nCT", [](const CTe& c) { return std::to_string(c.ide.nCT); }, "202"},
            {"dhEmi sem fuso", [](const CTe& c) { return data(c.ide.dhEmi); },
             "2026-12-10 14:30:05"},
            {"tpAmb", [](const CTe& c) { return codigo(c.ide.tpAmb); }, "2"},
            {"indGlobalizado", [](const CTe& c) { return codigo(c.ide.indGlobalizado); }, "1"},
            {"tpServ", [](const CTe& c) { return codigo(c.ide.tpServ); }, "2"},
            {"retira", [](const CTe& c) { return codigo(c.ide.retira); }, "1"},
            {"indIEToma", [](const CTe& c) { return codigo(c.ide.indIEToma); }, "9"},
            {"toma4.toma", [](const CTe& c) { return codigo(c.ide.toma4.toma); }, "4"},
            {"toma4 CPF", [](const CTe& c) { return c.ide.toma4.CNPJCPF; }, "12345678909"},
            {"toma4 xNome", [](const CTe& c) { return c.ide.toma4.xNome; }, "MARIA & FILHOS"},
            {"toma4 email", [](const CTe& c) { return c.ide.toma4.email; }, "maria@exemplo.com.br"},
            {"enderToma nro", [](const CTe& c) { return c.ide.toma4.enderToma.nro; }, "007"},
            {"enderToma CEP",
             [](const CTe& c) { return std::to_string(c.ide.toma4.enderToma.CEP); }, "13010100"},
            {"pass", [](const CTe& c) { return c.compl_.fluxo.pass[1].xPass; }, "RGS"},
            {"xRota", [](const CTe& c) { return c.compl_.fluxo.xRota; }, "BR116"},
            {"TipoData", [](const CTe& c) { return codigo(c.compl_.Entrega.TipoData); }, "2"},
            {"dProg", [](const CTe& c) { return data(c.compl_.Entrega.comData.dProg); },
             "2026-12-14 00:00:00"},
            {"TipoHora", [](const CTe& c) { return codigo(c.compl_.Entrega.TipoHora); }, "4"},
            {"hFim",
             [](const CTe& c) { return platform::timeToStr(c.compl_.Entrega.noInter.hFim); },
             "17:30:00"},
            {"xObs", [](const CTe& c) { return c.compl_.xObs; }, "Doca 4 <fundos>"},
            {"ObsCont 2",
             [](const CTe& c) {
                 // Index 1 is used on purpose: it shows that repeated elements become separate
                 // items and keep the order of the text.
                 return c.compl_.ObsCont[1].xCampo + "=" + c.compl_.ObsCont[1].xTexto;
             },
             "CONTRATO=CT 88"},
            {"ObsFisco", [](const CTe& c) { return c.compl_.ObsFisco[0].xCampo; }, "REGIME"},
            {"enderEmit fone", [](const CTe& c) { return c.emit.enderEmit.fone; }, "1932514400"},
            {"emit xFant", [](const CTe& c) { return c.emit.xFant; }, "SERRA AZUL CARGAS"},
            {"rem CPF", [](const CTe& c) { return c.rem.CNPJCPF; }, "98765432100"},
            {"rem IE", [](const CTe& c) { return c.rem.IE; }, "ISENTO"},
            {"rem email", [](const CTe& c) { return c.rem.email; }, "joao@exemplo.com.br"},
            {"exped xMun", [](const CTe& c) { return c.exped.enderExped.xMun; }, "RIBEIRAO PRETO"},
            {"receb IE vazio", [](const CTe& c) { return c.receb.IE; }, ""},
            {"dest estrangeiro",
             [](const CTe& c) {
                 // The three values together describe a foreign recipient: fourteen zeros as the
                 // document, EX as the state and a country code of its own.
                 return c.dest.CNPJCPF + " " + c.dest.enderDest.UF + " " +
                        std::to_string(c.dest.enderDest.cPais);
             },
             "00000000000000 EX 639"},
            {"ISUF", [](const CTe& c) { return c.dest.ISUF; }, "123456789"},
            {"vRec", [](const CTe& c) { return c.vPrest.vRec.toString(); }, "1700.5000"},
            {"Comp",
             [](const CTe& c) {
                 return c.vPrest.Comp[1].xNome + " " + c.vPrest.Comp[1].vComp.toString();
             },
             "PEDAGIO 350.0000"},
            {"SituTrib", [](const CTe& c) { return codigo(c.imp.ICMS.SituTrib); }, "20"},
            {"pRedBC", [](const CTe& c) { return c.imp.ICMS.ICMS20.pRedBC.toString(); }, "10.0000"},
            {"vICMSUFFim", [](const CTe& c) { return c.imp.ICMSUFFim.vICMSUFFim.toString(); },
             "111.0000"},
            {"infQ",
             [](const CTe& c) {
                 // The unit is compared by its code, where the leading zero counts, and the
                 // quantity keeps its fraction: 3250.5000.
                 return codigo(c.infCTeNorm.infCarga.infQ[0].cUnid) + " " +
                        c.infCTeNorm.infCarga.infQ[0].qCarga.toString();
             },
             "01 3250.5000"},
            {"vCargaAverb",
             [](const CTe& c) { return c.infCTeNorm.infCarga.vCargaAverb.toString(); },
             "48000.0000"},
            {"nPeso", [](const CTe& c) { return c.infCTeNorm.infDoc.infNF[0].nPeso.toString(); },
             "850.1250"},
            {"dPrev", [](const CTe& c) { return data(c.infCTeNorm.infDoc.infNF[0].dPrev); },
             "2026-12-14 00:00:00"},
            {"idDocAntEle",
             [](const CTe& c) {
                 // In layout 3.00 the key of an earlier electronic document is read into chCTe.
                 // Layout 2.00 uses chave for it, as LeiauteAnterior checks.
                 return c.infCTeNorm.docAnt.emiDocAnt[0].idDocAnt[0].idDocAntEle[0].chCTe;
             },
             "35261161234570000130570010000881231314159264"},
            {"idDocAntPap",
             [](const CTe& c) {
                 // The paper document sits in the second idDocAnt, the electronic one in the
                 // first. Index 1 here therefore also checks that the two groups were not merged.
                 const auto& papel = c.infCTeNorm.docAnt.emiDocAnt[0].idDocAnt[1].idDocAntPap[0];
                 return codigo(papel.tpDoc) + " " + papel.subser + " " + papel.nDoc + " " +
                        data(papel.dEmi);
             },
             "07 2 55120 2026-11-28 00:00:00"},
            {"RNTRC", [](const CTe& c) { return c.infCTeNorm.rodo.RNTRC; }, "45871236"},
            {"occ",
             [](const CTe& c) {
                 const auto& occ = c.infCTeNorm.rodo.occ[0];
                 // nOcc is a number and needs to_string; the series and the issuer's internal code
                 // are text and are joined as they are.
                 return occ.serie + " " + std::to_string(occ.nOcc) + " " + occ.emiOcc.cInt + " " +
                        occ.emiOcc.UF;
             },
             "2 812 C7 SP"},
            {"veicNovos", [](const CTe& c) { return c.infCTeNorm.veicNovos[0].chassi; },
             "9BWZZZ377VT004251"},
            {"fat",
             [](const CTe& c) {
                 // The invoice number is text: read as a number, 000202 would lose its zeros.
                 return c.infCTeNorm.cobr.fat.nFat + " " + c.infCTeNorm.cobr.fat.vDesc.toString();
             },
             "000202 149.5000"},
            {"dup",
             [](const CTe& c) {
                 // The second instalment falls due in the following year, so its date cannot be
                 // mistaken for one of the December dates of the document.
                 return c.infCTeNorm.cobr.dup[1].nDup + " " + data(c.infCTeNorm.cobr.dup[1].dVenc);
             },
             "000202-2 2027-02-10 00:00:00"},
            {"infGlobalizado", [](const CTe& c) { return c.infCTeNorm.infGlobalizado.xObs; },
             "CT-E GLOBALIZADO DE DEZEMBRO"},
            {"infServVinc",
             [](const CTe& c) {
                 return c.infCTeNorm.infServVinc.infCTeMultimodal[0].chCTeMultimodal;
             },
             "35261223456789000195570010000001011246813574"},
            {"autXML", [](const CTe& c) { return c.autXML[0].CNPJCPF + " " + c.autXML[1].CNPJCPF; },
             "11222333000181 11144477735"},
            {"infRespTec",
             [](const CTe& c) { return c.infRespTec.xContato + " " + c.infRespTec.fone; },
             "SUPORTE QV 1933334444"},
            {"URI", [](const CTe& c) { return c.signature.URI; },
             "#CTe35261223456789000195570010000002021246813570"},
            {"DigestValue", [](const CTe& c) { return c.signature.DigestValue; },
             "5bQJfsPAoe6n+BhC6GW4GouiPBI="},
            {"X509Certificate", [](const CTe& c) { return c.signature.X509Certificate; },
             "MIJtQ4sfBNuyNDTWucAdbkcf8BDF"},
            {"sem protocolo",
             [](const CTe& c) { return c.procCTe.nProt + std::to_string(c.procCTe.cStat); }, "0"},
        });
    EXPECT_EQ(lido.ide.toma4.enderToma.cPais, 1058);
    EXPECT_EQ(lido.compl_.ObsCont.Count(), 2u);
    // This document lists its cargo under infNF, so the list for infNFe must stay empty.
    EXPECT_EQ(lido.infCTeNorm.infDoc.infNFe.Count(), 0u);
}

// Cargo and transport units nest and reuse the same element names.
TEST(CTeR, UnidadesDeTransporteECarga) {
    const CTe lido = lerUm(fixture("cte_rodoviario_assinado.xml"));
    // A reference into lido, which has to outlive it; that is why lerUm's result is kept in a
    // variable first.
    const InfNFCollectionItem& nf = lido.infCTeNorm.infDoc.infNF[0];
    ASSERT_EQ(nf.infUnidTransp.Count(), 2u);
    const auto& primeira = nf.infUnidTransp[0];
    EXPECT_EQ(primeira.idUnidTransp, "ABC1D23");
    ASSERT_EQ(primeira.lacUnidTransp.Count(), 1u);
    EXPECT_EQ(primeira.lacUnidTransp[0].nLacre, "L-1");
    // The transport unit has 1.25 of its own and its cargo unit has 3.5 under the same element
    // name. Taking the nested value here, or the outer one below, would swap them.
    EXPECT_EQ(primeira.qtdRat.toString(), "1.2500");
    ASSERT_EQ(primeira.infUnidCarga.Count(), 1u);
    EXPECT_EQ(primeira.infUnidCarga[0].idUnidCarga, "CONT1");
    EXPECT_EQ(primeira.infUnidCarga[0].qtdRat.toString(), "3.5000");
    EXPECT_EQ(primeira.infUnidCarga[0].lacUnidCarga[0].nLacre, "LC-1");
    // Its only qtdRat belongs to its cargo unit.
    EXPECT_EQ(nf.infUnidTransp[1].qtdRat, Currency());
    // The 7.0000 missing from the transport unit is found here, one level down, where it was
    // written.
    EXPECT_EQ(nf.infUnidTransp[1].infUnidCarga[0].qtdRat.toString(), "7.0000");
    // The cargo units inside transport units are not the document's own.
    EXPECT_EQ(nf.infUnidCarga.Count(), 0u);
}

TEST(CTeR, CTeOSProcessado) {
    // The list is kept here, without lerUm, because the test also needs the stored texts and the
    // status, which belong to the Conhecimento and not to its CTe.
    Conhecimentos lista;
    const std::string texto = fixture("cte_os_processado.xml");
    ASSERT_TRUE(LoadFromString(lista, texto));
    ASSERT_EQ(lista.Count(), 1u);
    const Conhecimento& doc = lista[0];
    // Loading puts the UTF-8 declaration in front of a text that lacks it, so this equality holds
    // for a fixture that already begins with it.
    EXPECT_EQ(doc.XMLOriginal, texto);
    // The document is signed, so the signed text is the same whole text, protocol included.
    EXPECT_EQ(doc.XMLAssinado, texto);
    EXPECT_TRUE(doc.Confirmado());
    conferir(
        doc.CTe,
        {
            {"mod", [](const CTe& c) { return std::to_string(c.ide.modelo); }, "67"},
            {"infPercurso",
             [](const CTe& c) { return c.ide.infPercurso[0].UFPer + c.ide.infPercurso[1].UFPer; },
             "RJES"},
            {"ObsCont", [](const CTe& c) { return c.compl_.ObsCont[0].xCampo; },
             "Lei da Transparencia"},
            {"toma",
             [](const CTe& c) {
                 // The city comes from the address nested in the taker, the document and IE from
                 // the taker itself.
                 return c.toma.CNPJCPF + " " + c.toma.IE + " " + c.toma.enderToma.xMun;
             },
             "15224781000175 087451236 SALVADOR"},
            {"toma email", [](const CTe& c) { return c.toma.email; },
             "suprimentos@construtorabts.com.br"},
            {"ICMS45",
             [](const CTe& c) {
                 // Both halves must say 41: the situation chosen for the whole ICMS group and the
                 // CST kept inside ICMS45. The group's name says 45, so the code has to come from
                 // the CST element.
                 return codigo(c.imp.ICMS.SituTrib) + codigo(c.imp.ICMS.ICMS45.CST);
             },
             "4141"},
            {"vINSS", [](const CTe& c) { return c.imp.infTribFed.vINSS.toString(); }, "462.0000"},
            {"infServico",
             [](const CTe& c) {
                 return c.infCTeNorm.infServico.xDescServ + " " +
                        c.infCTeNorm.infServico.qCarga.toString();
             },
             "FRETAMENTO EVENTUAL 44.0000"},
            {"infDocRef",
             [](const CTe& c) {
                 return c.infCTeNorm.infDocRef[0].subserie + " " +
                        data(c.infCTeNorm.infDocRef[0].dEmi);
             },
             "2 2026-12-01 00:00:00"},
            {"seg",
             [](const CTe& c) {
                 // The policy number is text and keeps its leading zero.
                 return codigo(c.infCTeNorm.seg[0].respSeg) + " " + c.infCTeNorm.seg[0].nApol;
             },
             "4 0531549876543"},
            // The owner's TAF is not the group's; the vehicle's UF is not the owner's.
            {"rodoOS",
             [](const CTe& c) {
                 // The brackets make an empty TAF visible in the result; a TAF taken from the
                 // owner would appear between them.
                 return "[" + c.infCTeNorm.rodoOS.TAF + "] " + c.infCTeNorm.rodoOS.NroRegEstadual;
             },
             "[] 3500000000000000000012345"},
            {"veic",
             [](const CTe& c) {
                 // The vehicle's state is SP and the owner's, checked next, is MG. The two differ
                 // so that a mix-up shows.
                 return c.infCTeNorm.rodoOS.veic.placa + " " + c.infCTeNorm.rodoOS.veic.UF;
             },
             "BUS2A45 SP"},
            {"prop",
             [](const CTe& c) {
                 const auto& prop = c.infCTeNorm.rodoOS.veic.prop;
                 // The TAF that must be absent from rodoOS is expected here, on the owner.
                 return prop.CNPJCPF + " " + prop.TAF + " " + prop.IE + " " + prop.UF + " " +
                        codigo(prop.tpProp);
             },
             "12345678909 350012345678 ISENTO MG 1"},
            {"infFretamento",
             [](const CTe& c) {
                 // This date carries an hour, 06:00:00, so reading just the day part would fail.
                 return c.infCTeNorm.rodoOS.infFretamento.tpFretamento + " " +
                        data(c.infCTeNorm.rodoOS.infFretamento.dhViagem);
             },
             "1 2026-12-12 06:00:00"},
            {"protocolo Id", [](const CTe& c) { return c.procCTe.Id; }, "CTe135260000012345"},
            {"nProt", [](const CTe& c) { return c.procCTe.nProt; }, "135260000012345"},
            {"dhRecbto sem fuso", [](const CTe& c) { return data(c.procCTe.dhRecbto); },
             "2026-12-11 09:16:42"},
            {"chCTe", [](const CTe& c) { return c.procCTe.chCTe; },
             "35261223456789000195670010000001081357924688"},
            {"xMotivo", [](const CTe& c) { return c.procCTe.xMotivo; }, "Autorizado o uso do CT-e"},
            {"digVal", [](const CTe& c) { return c.procCTe.digVal; }, "ZGlnZXN0IGRvIENULWUgT1M="},
        });
    // The document's own status is the one its protocol brought.
    EXPECT_EQ(doc.cStat(), 100);
}

// Single fields whose reading rule is easy to get wrong.
TEST(CTeR, RegrasDeLeitura) {
    // Each row gives a piece of infCte, the value to look at and the text expected. The piece is
    // read in a layout 3.00 document of its own, so no row can affect another.
    const std::vector<CampoEsperado> casos = {
        // Unknown codes give the first member, whatever the case of known ones.
        {"<ide><tpAmb>3</tpAmb></ide>", [](const CTe& c) { return codigo(c.ide.tpAmb); }, "1"},
        {"<ide><tpEmis>x</tpEmis></ide>", [](const CTe& c) { return codigo(c.ide.tpEmis); }, "1"},
        {"<ide><toma3><toma>3</toma></toma3></ide>",
         [](const CTe& c) { return codigo(c.ide.toma03.Toma); }, "3"},
        // A field element with an attribute is not the field.
        {"<ide><nCT versao=\"1\">9</nCT></ide>",
         [](const CTe& c) { return std::to_string(c.ide.nCT); }, "0"},
        // Decoded once with the document and once more as a field.
        {"<compl><xObs>A &amp;lt; B</xObs></compl>", [](const CTe& c) { return c.compl_.xObs; },
         "A < B"},
        {"<compl><xObs>S&atilde;o Jo&atilde;o &#xE7;</xObs></compl>",
         [](const CTe& c) { return c.compl_.xObs; }, "São João ç"},
        // A situation group whose CST is not its own is not read.
        {"<imp><ICMS><ICMS00><CST>20</CST><vBC>10.00</vBC></ICMS00></ICMS></imp>",
         [](const CTe& c) { return c.imp.ICMS.ICMS00.vBC.toString(); }, "0.0000"},
        {"<imp><ICMS><ICMS90><CST>90</CST><vCred>1.50</vCred></ICMS90></ICMS></imp>",
         [](const CTe& c) {
             // Group ICMS90 with CST 90 is the plain case; the next two rows use the same CST in
             // other groups.
             return codigo(c.imp.ICMS.SituTrib) + " " + c.imp.ICMS.ICMS90.vCred.toString();
         },
         "90 1.5000"},
        {"<imp><ICMS><ICMSOutraUF><CST>90</CST><vBCOutraUF>5.00</vBCOutraUF></ICMSOutraUF></ICMS>"
         "</imp>",
         [](const CTe& c) {
             // The comparison gives 1 when true and the amount follows with no blank, so 15.0000
             // means "1" and then "5.0000". With CST 90 in the element, the situation has to come
             // from the group's name.
             return std::to_string(c.imp.ICMS.SituTrib == CSTIcms::cstICMSOutraUF) +
                    c.imp.ICMS.ICMSOutraUF.vBCOutraUF.toString();
         },
         "15.0000"},
        {"<imp><ICMS><ICMSSN><CST>90</CST><indSN>1</indSN></ICMSSN></ICMS></imp>",
         [](const CTe& c) {
             // Again CST 90 under another group. The first 1 says that the situation is cstICMSSN,
             // the second is indSN.
             return std::to_string(c.imp.ICMS.SituTrib == CSTIcms::cstICMSSN) +
                    std::to_string(c.imp.ICMS.ICMSSN.indSN);
         },
         "11"},
        // forPag belongs to the older layout only.
        {"<ide><forPag>1</forPag></ide>", [](const CTe& c) { return codigo(c.ide.forPag); }, "0"},
        // A party's document is its own, not that of its collection place.
        {"<rem><CPF>98765432100</CPF><xNome>R</xNome><locColeta><CNPJ>43215678000102</CNPJ>"
         "<xNome>L</xNome><UF>RJ</UF></locColeta></rem>",
         [](const CTe& c) {
             // The sender has a CPF and the collection place a CNPJ. A search for CNPJ through the
             // whole of rem would find 43215678000102 and give it to the sender.
             return c.rem.CNPJCPF + " " + c.rem.xNome + " " + c.rem.locColeta.CNPJCPF + " " +
                    c.rem.locColeta.UF;
         },
         "98765432100 R 43215678000102 RJ"},
        {"<infCteComp><chCTe>35261223456789000195570010000001101123456705</chCTe></infCteComp>",
         [](const CTe& c) { return c.infCteComp.chave; },
         "35261223456789000195570010000001101123456705"},
        {"<infCteAnu><chCte>35261223456789000195570010000001101123456705</chCte>"
         "<dEmi>2026-12-01</dEmi></infCteAnu>",
         [](const CTe& c) { return c.infCteAnu.chCTe.substr(40) + " " + data(c.infCteAnu.dEmi); },
         "6705 2026-12-01 00:00:00"},
        {"<infCTeNorm><infCteSub><chCte>1</chCte><refCteAnu>2</refCteAnu>"
         "<indAlteraToma>1</indAlteraToma></infCteSub></infCTeNorm>",
         [](const CTe& c) {
             // The result 121 is chCte 1, refCteAnu 2 and the code 1 of indAlteraToma, joined
             // without blanks.
             const auto& sub = c.infCTeNorm.infCteSub;
             return sub.chCte + sub.refCteAnu + codigo(sub.indAlteraToma);
         },
         "121"},
        {"<infCTeNorm><infCteSub><tomaICMS><refNF><CPF>98765432100</CPF><mod>01</mod>"
         "<valor>9.99</valor></refNF></tomaICMS></infCteSub></infCTeNorm>",
         [](const CTe& c) {
             const auto& nf = c.infCTeNorm.infCteSub.tomaICMS.refNF;
             // indAlteraToma is absent from this text, so its code is 0.
             return nf.CNPJCPF + " " + nf.mod + " " + nf.valor.toString() + " " +
                    codigo(c.infCTeNorm.infCteSub.indAlteraToma);
         },
         "98765432100 01 9.9900 0"},
        // The carried documents of a container are not the CT-e's.
        {"<infCTeNorm><infModal versaoModal=\"3.00\"><aquav><vPrest>10.00</vPrest>"
         "<xNavio>NAVIO</xNavio><detCont><nCont>C1</nCont><lacre><nLacre>9</nLacre></lacre>"
         "<infDoc><infNFe><chave>K</chave><unidRat>2.00</unidRat></infNFe></infDoc></detCont>"
         "</aquav></infModal></infCTeNorm>",
         [](const CTe& c) {
             const auto& aquav = c.infCTeNorm.aquav;
             // The first value is the count of the CT-e's own infNFe and must be 0, although the
             // container holds one. The last is the CT-e's own total, which must stay at zero
             // although aquav has a vPrest of 10.00.
             return std::to_string(c.infCTeNorm.infDoc.infNFe.Count()) + " " +
                    aquav.vPrest.toString() + " " + aquav.detCont[0].lacre[0].nLacre + " " +
                    aquav.detCont[0].infDoc.infNFe[0].chave + " " + c.vPrest.vTPrest.toString();
         },
         "0 10.0000 9 K 0.0000"},
        {"<infCTeNorm><infModal versaoModal=\"3.00\"><aereo><nMinu>123</nMinu>"
         "<dPrevAereo>2026-12-20</dPrevAereo><natCarga><xDime>1X2X3</xDime>"
         "<cInfManu>01</cInfManu><cInfManu>99</cInfManu></natCarga><tarifa><CL>G</CL>"
         "<vTar>1.25</vTar></tarifa><peri><nONU>1234</nONU><qTotEmb>5</qTotEmb><infTotAP>"
         "<qTotProd>3.5</qTotProd><uniAP>1</uniAP></infTotAP></peri></aereo></infModal>"
         "</infCTeNorm>",
         [](const CTe& c) {
             const auto& aereo = c.infCTeNorm.aereo;
             // The two cInfManu elements are kept as two items, 01 and 99, which join to 0199.
             return aereo.nMinu + " " + aereo.natCarga.cInfManu[0] + aereo.natCarga.cInfManu[1] +
                    " " + aereo.tarifa.vTar.toString() + " " + aereo.peri[0].nONU + " " +
                    aereo.peri[0].infTotAP.qTotProd.toString() + " " +
                    std::to_string(c.infCTeNorm.peri.Count());
         },
         "123 0199 1.2500 1234 3.5000 0"},
        {"<infCTeNorm><infModal versaoModal=\"3.00\"><multimodal><COTM>77</COTM>"
         "<indNegociavel>0</indNegociavel><seg><infSeg><xSeg>S</xSeg><CNPJ>1</CNPJ></infSeg>"
         "<nApol>A</nApol></seg></multimodal></infModal></infCTeNorm>",
         [](const CTe& c) {
             const auto& multi = c.infCTeNorm.multimodal;
             // The expected 770S1A0 reads as 77, 0, S, 1, A and 0. The closing 0 says that the
             // insurance inside multimodal was not added to the general seg list.
             return multi.COTM + codigo(multi.indNegociavel) + multi.seg.infSeg.xSeg +
                    multi.seg.infSeg.CNPJ + multi.seg.nApol +
                    std::to_string(c.infCTeNorm.seg.Count());
         },
         "770S1A0"},
        {"<infCTeNorm><infModal versaoModal=\"3.00\"><duto><vTar>0.123456</vTar>"
         "<dIni>2026-12-01</dIni></duto><ferrov><tpTraf>1</tpTraf><trafMut><respFat>2</respFat>"
         "<ferroEnv><CNPJ>9</CNPJ><xNome>F</xNome><enderFerro><UF>MG</UF></enderFerro>"
         "</ferroEnv></trafMut><fluxo>FL</fluxo></ferrov></infModal></infCTeNorm>",
         [](const CTe& c) {
             const auto& ferrov = c.infCTeNorm.ferrov;
             // This vTar is a floating-point number and keeps six decimals, where the four of
             // Currency would cut 0.123456 short. The rest, 1FL29MG, is tpTraf 1, fluxo FL,
             // respFat 2, CNPJ 9 and UF MG.
             return std::to_string(c.infCTeNorm.duto.vTar) + " " + ferrov.tpTraf + ferrov.fluxo +
                    ferrov.trafMut.respFat + ferrov.trafMut.ferroEnv[0].CNPJ +
                    ferrov.trafMut.ferroEnv[0].enderFerro.UF;
         },
         "0.123456 1FL29MG"},
    };
    for (const auto& caso : casos) {
        // campo serves twice: as the content to be read and as the label that names the row when
        // it fails. The document is a temporary, which lives long enough because the row's
        // function returns its own string.
        EXPECT_EQ(caso.valor(lerUm(cte(caso.campo))), caso.esperado) << caso.campo;
    }
}

// The same content is read under three versions, 2.00, 3.00 and 1.04, so any difference in the
// result comes from the version attribute alone.
TEST(CTeR, LeiauteAnterior) {
    // Despite its name this text also holds infCTeNorm and infCteComp. It mixes elements of older
    // and newer layouts, so under each version some are read and others ignored.
    const std::string ide =
        "<ide><forPag>1</forPag><indGlobalizado>1</indGlobalizado><indIEToma>2</indIEToma>"
        "<toma03><toma>2</toma></toma03></ide>"
        "<infCTeNorm><infDoc><infNFe><chave>K1</chave></infNFe></infDoc><docAnt><emiDocAnt>"
        "<idDocAnt><idDocAntEle><chave>K2</chave></idDocAntEle></idDocAnt></emiDocAnt></docAnt>"
        "<infModal versaoModal=\"2.00\"><rodo><RNTRC>1</RNTRC><dPrev>2014-05-06</dPrev>"
        "<lota>1</lota><veic><placa>AAA1111</placa><tpProp>T</tpProp><prop><CPF>1</CPF>"
        "<UF>RJ</UF></prop><UF>SP</UF></veic><moto><xNome>M</xNome><CPF>2</CPF></moto></rodo>"
        "</infModal></infCTeNorm><infCteComp><chave>K3</chave></infCteComp>";
    const CTe antigo = lerUm(cte(ide, "2.00"));
    EXPECT_EQ(antigo.infCTe.versao, 2.0);
    // At 2.00 forPag is read, and code 1 gives fpAPagar; under 3.00 the same element leaves
    // fpPago.
    EXPECT_EQ(antigo.ide.forPag, FormaPagamento::fpAPagar);
    // The older layout names the group toma03; a 3.00 document has toma3, as in RegrasDeLeitura.
    EXPECT_EQ(antigo.ide.toma03.Toma, Tomador::tmRecebedor);
    // The text says 1, yet at 2.00 the element is ignored and the default stays. The same goes for
    // indIEToma on the next line: written as 2, left at inContribuinte.
    EXPECT_EQ(antigo.ide.indGlobalizado, Indicador::tiNao);
    EXPECT_EQ(antigo.ide.indIEToma, IndIEDest::inContribuinte);
    EXPECT_EQ(antigo.infCTeNorm.docAnt.emiDocAnt[0].idDocAnt[0].idDocAntEle[0].chave, "K2");
    EXPECT_EQ(antigo.infCteComp.chave, "K3");
    const Rodo& rodo = antigo.infCTeNorm.rodo;
    EXPECT_EQ(rodo.lota, Lotacao::ltSim);
    // In the text the owner's UF, RJ, comes before the vehicle's own, SP. Taking the first UF
    // found inside veic would give the wrong one.
    EXPECT_EQ(rodo.veic[0].UF, "SP");
    EXPECT_EQ(rodo.veic[0].Prop.UF, "RJ");
    // The driver's CPF is 2 and the owner's is 1, so the two cannot be confused unnoticed.
    EXPECT_EQ(rodo.moto[0].CPF, "2");
    // Layout 2.00 still carries the forecast in each document.
    EXPECT_EQ(antigo.infCTeNorm.infDoc.infNFe[0].dPrev, 0);

    const CTe atual = lerUm(cte(ide, "3.00"));
    EXPECT_EQ(atual.ide.forPag, FormaPagamento::fpPago);
    EXPECT_EQ(atual.ide.indGlobalizado, Indicador::tiSim);
    EXPECT_EQ(atual.ide.indIEToma, IndIEDest::inIsento);
    // At 3.00 the complement's key is looked for in chCTe, so the chave of this text is ignored.
    EXPECT_EQ(atual.infCteComp.chave, "");

    // Below layout 2 the road forecast is copied to every carried document.
    const CTe muitoAntigo = lerUm(cte(ide, "1.04"));
    // The infNFe in the text has no dPrev of its own; 2014-05-06 is the one written in rodo. At
    // 2.00 the same field stayed at 0.
    EXPECT_EQ(data(muitoAntigo.infCTeNorm.infDoc.infNFe[0].dPrev), "2014-05-06 00:00:00");
}

// Four documents the reader must refuse. An Id of just "CTe", with no key after it, counts as
// missing, and a version with a decimal comma gives the same message as no version.
TEST(CTeR, FalhasDeLeitura) {
    struct Caso {
        std::string texto;
        std::string mensagem;
    };
    const Caso casos[] = {
        {"<CTe><infCte versao=\"3.00\"><ide/></infCte></CTe>", "Não encontrei o atributo: Id"},
        {"<CTe><infCte versao=\"3.00\" Id=\"CTe\"></infCte></CTe>", "Não encontrei o atributo: Id"},
        {"<CTe><infCte Id=\"CTe3526\"></infCte></CTe>", "Não encontrei o atributo: versao"},
        {"<CTe><infCte versao=\"3,00\" Id=\"CTe3526\"></infCte></CTe>",
         "Não encontrei o atributo: versao"},
    };
    for (const auto& caso : casos) {
        Conhecimentos lista;
        try {
            LoadFromString(lista, caso.texto);
            ADD_FAILURE() << caso.texto;
        } catch (const std::runtime_error& erro) {
            // The whole message is compared, so a change in its wording breaks this test.
            EXPECT_EQ(erro.what(), caso.mensagem) << caso.texto;
        }
        // A refused document must not stay in the list, even though reading had begun.
        EXPECT_EQ(lista.Count(), 0u) << caso.texto;
    }
    Conhecimentos lista;
    // Month 13 is refused as std::invalid_argument. That type derives from std::logic_error and
    // not from std::runtime_error, so this case cannot join the table above, whose catch would
    // miss it.
    EXPECT_THROW(LoadFromString(lista, cte("<ide><dhEmi>2026-13-01T10:00:00</dhEmi></ide>")),
                 std::invalid_argument);
}

}  // namespace
