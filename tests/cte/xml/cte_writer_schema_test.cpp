// Every sample the writer puts out passes the layout schema and its modal schema.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "cte/sefaz/schema_validation.h"
#include "cte/xml/cte_writer.h"
#include "cte/xml/dfe_exception.h"
#include "support/cte_exemplos.h"

// Every document the writer puts out must pass the published layout schema and its modal
// schema, as the authority checks them.

namespace cte::xml {
namespace {

// Builds one sample CT-e after another, has the writer turn it into XML and validates that text,
// once with the V300 schemas as the sample stands and once with the V400 schemas after a switch of
// layout. Each test calls the sample's factory anew, because the writer changes the document it is
// given. escrito does the shared work: it signs, writes, and packs document, text and warnings
// into the Conhecimento that ValidarConhecimento receives. The functions below the tests derive
// special samples from a base one, and the list at the end feeds them all to both tests.
struct Exemplo {
    // Becomes the suffix of the test name, so it must be unique in the list and hold nothing but
    // letters, digits or underscores.
    const char* nome;
    std::function<model::CTe()> documento;
};

class CTeWEsquema : public ::testing::TestWithParam<Exemplo> {};

// The schemas require the Signature group; a complete stand-in signature makes the writer put
// one out.
model::Conhecimento escrito(model::CTe cte) {
    // The document comes by value and is moved in, so the signature and whatever the writer fills
    // in stay out of the caller's copy.
    model::Conhecimento conhecimento;
    conhecimento.CTe = std::move(cte);
    cte_exemplos::assinaturaFicticia(conhecimento.CTe);
    // The writer works on the document inside the Conhecimento, so the validated pair of document
    // and text comes from the same pass.
    CTeW escritor(conhecimento.CTe);
    const bool semAlertas = escritor.GerarXml();
    conhecimento.XMLOriginal = escritor.gerador.ArquivoFormatoXML;
    for (const std::string& alerta : escritor.gerador.ListaDeAlertas) {
        conhecimento.Alertas += alerta + "\n";
    }
    // EXPECT, since an ASSERT cannot be used in a function that returns a value. The schema check
    // still runs after a warning and may tell more about it.
    EXPECT_TRUE(semAlertas) << conhecimento.Alertas;
    return conhecimento;
}

TEST_P(CTeWEsquema, PassaNoLayoutENoModal) {
    model::Conhecimento conhecimento = escrito(GetParam().documento());
    sefaz::NomesSchema schemas(std::filesystem::path(QV_PROGRAM_DIR) / "Schemas/V300");
    // Caught here so that a refused sample is reported with its whole XML next to the schema's
    // message.
    try {
        sefaz::ValidarConhecimento(conhecimento, schemas);
    } catch (const DFeException& erro) {
        ADD_FAILURE() << erro.what() << "\n" << conhecimento.XMLOriginal;
    }
}

// Layout 4.00 of the same sample, its QR code over the key the writer gave it. Layout 4.00 has
// no annulment CT-e: that sample must be refused by the writer instead.
TEST_P(CTeWEsquema, NoLeiaute400PassaNoPacoteDaReforma) {
    model::CTe cte = GetParam().documento();
    cte_exemplos::leiaute400(cte);
    // This first pass is made for the key it leaves in infCTe.Id; its text and result are dropped.
    // The QR code contains the key, so it cannot be built any earlier.
    CTeW(cte).GerarXml();
    // substr(3) cuts the "CTe" prefix of the Id and leaves the 44 digits of the key.
    cte.infCTeSupl.qrCodCTe = cte_exemplos::qrCodeHomologacaoSP(cte.infCTe.Id.substr(3));
    // Must come before escrito, which counts a false result of GerarXml as a failure, while here
    // false is the expected outcome.
    if (cte.ide.tpCTe == model::TipoCTe::tcAnulacao) {
        CTeW escritor(cte);
        EXPECT_FALSE(escritor.GerarXml());
        return;
    }
    // Second pass, now with the QR code in place. The code was built from the first key, so this
    // pass has to arrive at the same one.
    model::Conhecimento conhecimento = escrito(cte);
    // Confirms that the layout switch reached the text before the V400 schemas judge it.
    EXPECT_NE(conhecimento.XMLOriginal.find("versao=\"4.00\""), std::string::npos);
    sefaz::NomesSchema schemas(std::filesystem::path(QV_PROGRAM_DIR) / "Schemas/V400");
    try {
        sefaz::ValidarConhecimento(conhecimento, schemas);
    } catch (const DFeException& erro) {
        ADD_FAILURE() << erro.what() << "\n" << conhecimento.XMLOriginal;
    }
}

// In this environment the writer puts a fixed text in place of the parties' names, so that text
// meets the schema here.
model::CTe homologacao() {
    model::CTe cte = cte_exemplos::cteRodoviario();
    cte.ide.tpAmb = model::TipoAmbiente::taHomologacao;
    return cte;
}

// The writer puts out dhCont and xJust for teFSDA. Both are filled, because a missing date raises
// a warning and escrito accepts none.
model::CTe contingenciaFSDA() {
    model::CTe cte = cte_exemplos::cteRodoviario();
    cte.ide.tpEmis = model::TipoEmissao::teFSDA;
    cte.ide.dhCont = cte_exemplos::dataHora(2026, 12, 10, 13, 55, 0);
    cte.ide.xJust = "Falha de comunicação com a SEFAZ autorizadora";
    return cte;
}

// A foreign consignee and a taker that is none of the parties.
model::CTe exportacaoComOutroTomador() {
    model::CTe cte = cte_exemplos::cteRodoviario();
    // A consignee without CNPJ or CPF in a foreign country goes out with a CNPJ of fourteen zeros.
    // The cMun 0 and the empty UF below are likewise replaced in the text, by 9999999 and EX.
    cte.dest.CNPJCPF = "";
    cte.dest.IE = "";
    cte.dest.xNome = "IMPORTADORA DEL PLATA S.A.";
    cte.dest.enderDest = {.xLgr = "AV CORRIENTES",
                          .nro = "1234",
                          .xCpl = "",
                          .xBairro = "SAN NICOLAS",
                          .cMun = 0,
                          .xMun = "BUENOS AIRES",
                          .CEP = 0,
                          .UF = "",
                          .cPais = 639,
                          .xPais = "ARGENTINA"};
    cte.ide.CFOP = 7358;
    // Two fields have to agree: SituTrib selects the ICMS45 group, and the CST printed in it is
    // the group's own.
    cte.imp.ICMS.SituTrib = model::CSTIcms::cst41;
    cte.imp.ICMS.ICMS45.CST = model::CSTIcms::cst41;
    model::Toma4& toma = cte.ide.toma4;
    // tmOutros alone is not enough for toma4: without xNome the writer falls back to toma3.
    toma.toma = model::Tomador::tmOutros;
    toma.CNPJCPF = "61234570000130";
    toma.IE = "244581332110";
    toma.xNome = "RODOVIÁRIO BANDEIRANTES TRANSPORTES LTDA";
    toma.fone = "1932268800";
    toma.enderToma = cte_exemplos::endereco("AV JOHN BOYD DUNLOP", "3900", "JARDIM IPAUSSURAMA",
                                            3509502, "Campinas", 13060250, "SP");
    return cte;
}

// Final consumer in another state: the interstate sharing group.
model::CTe consumidorFinal() {
    model::CTe cte = cte_exemplos::cteRodoviario();
    cte.dest.CNPJCPF = "27845196355";
    cte.dest.IE = "";
    cte.ide.indIEToma = model::IndIEDest::inNaoContribuinte;
    model::ICMSUFFim& fim = cte.imp.ICMSUFFim;
    // A positive base is what makes the writer put the group out.
    fim.vBCUFFim = cte_exemplos::reais(1850.00);
    fim.pFCPUFFim = cte_exemplos::reais(2.00);
    fim.pICMSUFFim = cte_exemplos::reais(19.50);
    fim.pICMSInter = cte_exemplos::reais(12.00);
    fim.pICMSInterPart = model::Currency();  // the group goes out on its base alone
    // 2.00% of 1850.00 is 37.00. The next value is the difference between the two rates, 19.50 -
    // 12.00 = 7.50%, which gives 138.75.
    fim.vFCPUFFim = cte_exemplos::reais(37.00);
    fim.vICMSUFFim = cte_exemplos::reais(138.75);
    fim.vICMSUFIni = model::Currency();
    return cte;
}

// Adds the two groups the plain OS sample goes without, the vehicle's owner and the charter data,
// so the schema sees them filled.
model::CTe osComProprietario() {
    model::CTe cte = cte_exemplos::cteOS();
    model::PropOS& dono = cte.infCTeNorm.rodoOS.veic.prop;
    dono.CNPJCPF = "12345678909";
    dono.NroRegEstadual = "3500000000000000000054321";
    dono.xNome = "JOSÉ CARLOS PEREIRA";
    dono.IE = "ISENTO";
    dono.UF = "SP";
    dono.tpProp = model::TipoProp::tpTACIndependente;
    cte.infCTeNorm.rodoOS.infFretamento = {.tpFretamento = "1",
                                           .dhViagem = cte_exemplos::dataHora(2026, 12, 20, 6)};
    return cte;
}

model::CTe complementoOS() {
    model::CTe cte = cte_exemplos::cteOS();
    cte.ide.tpCTe = model::TipoCTe::tcComplemento;
    // A key of an OS document: after UF, year and month, and CNPJ comes model 67. Its last digit
    // follows modulo 11: the weighted sum is 585, the remainder 2, and 11 - 2 = 9.
    cte.infCteComp.chave = "35261223456789000195670010000001081000001089";
    return cte;
}

// Starts from the complement sample and changes the type. It validates in layout 3.00, and it is
// the sample that takes the early return in the 4.00 test.
model::CTe anulacao() {
    model::CTe cte = cte_exemplos::cteComplemento();
    cte.ide.tpCTe = model::TipoCTe::tcAnulacao;
    cte.infCteAnu = {.chCTe = std::string(cte_exemplos::kChaveComplementada),
                     .dEmi = cte_exemplos::dataHora(2026, 12, 9)};
    return cte;
}

model::CTe substituto() {
    model::CTe cte = cte_exemplos::cteRodoviario();
    cte.ide.tpCTe = model::TipoCTe::tcSubstituto;
    cte.infCTeNorm.infCteSub.chCte = std::string(cte_exemplos::kChaveComplementada);
    cte.infCTeNorm.infCteSub.tomaICMS.refNFe = std::string(cte_exemplos::kChaveNFe1);
    cte.infCTeNorm.infCteSub.indAlteraToma = model::Indicador::tiSim;
    return cte;
}

// The other modals: written when a document read from a file holds them.
model::CTe aereo() {
    model::CTe cte = cte_exemplos::cteRodoviario();
    // All five other modals start from the road sample. ide.modal and the group filled below must
    // name the same modal.
    cte.ide.modal = model::Modal::mdAereo;
    model::Aereo& aereo = cte.infCTeNorm.aereo;
    aereo.nMinu = "123456789";
    aereo.nOCA = "12345678901";
    aereo.dPrevAereo = cte_exemplos::dataHora(2026, 12, 12);
    aereo.natCarga.xDime = "0120X0080X0060";
    aereo.natCarga.cInfManu.Add() = "02";
    aereo.tarifa = {.CL = "G", .cTar = "0001", .vTar = cte_exemplos::reais(12.5)};
    model::PeriCollectionItem& perigoso = aereo.peri.Add();
    perigoso.nONU = "1203";
    perigoso.qTotEmb = "10 TAMBORES";
    perigoso.infTotAP = {.qTotProd = cte_exemplos::reais(200), .uniAP = "2"};
    return cte;
}

model::CTe aquaviario() {
    model::CTe cte = cte_exemplos::cteRodoviario();
    cte.ide.modal = model::Modal::mdAquaviario;
    model::Aquav& aquav = cte.infCTeNorm.aquav;
    aquav.vPrest = cte_exemplos::reais(1850);
    // 25% of the 1850 above.
    aquav.vAFRMM = cte_exemplos::reais(462.5);
    aquav.xNavio = "NAVIO SERRA AZUL";
    aquav.balsa.Add().xBalsa = "BALSA 01";
    aquav.nViag = "2026";
    aquav.direc = "S";
    aquav.irin = "PP1234";
    model::DetContCollectionItem& conteiner = aquav.detCont.Add();
    // The last digit is the ISO 6346 check digit: the weighted sum is 5560, which leaves 5 modulo
    // 11.
    conteiner.nCont = "MSKU1234565";
    conteiner.lacre.Add().nLacre = "L-0001";
    conteiner.infDoc.infNFe.Add().chave = std::string(cte_exemplos::kChaveNFe1);
    aquav.tpNav = "1";
    return cte;
}

model::CTe ferroviario() {
    model::CTe cte = cte_exemplos::cteRodoviario();
    cte.ide.modal = model::Modal::mdFerroviario;
    model::Ferrov& ferrov = cte.infCTeNorm.ferrov;
    ferrov.tpTraf = "2";
    ferrov.trafMut.respFat = "1";
    ferrov.trafMut.ferrEmi = "1";
    ferrov.trafMut.vFrete = cte_exemplos::reais(900);
    model::FerroEnvCollectionItem& ferrovia = ferrov.trafMut.ferroEnv.Add();
    ferrovia.CNPJ = "61234570000130";
    ferrovia.xNome = "FERROVIA BANDEIRANTES S.A.";
    ferrovia.enderFerro = {.xLgr = "AV JOHN BOYD DUNLOP",
                           .nro = "3900",
                           .xCpl = "",
                           .xBairro = "JARDIM",
                           .cMun = 3509502,
                           .xMun = "Campinas",
                           .CEP = 13060250,
                           .UF = "SP"};
    ferrov.fluxo = "FL-2026";
    return cte;
}

model::CTe dutoviario() {
    model::CTe cte = cte_exemplos::cteRodoviario();
    cte.ide.modal = model::Modal::mdDutoviario;
    // The tariff has six decimals; rounding it to cents would give 0.12.
    cte.infCTeNorm.duto = {.vTar = 0.123456,
                           .dIni = cte_exemplos::dataHora(2026, 12, 1),
                           .dFim = cte_exemplos::dataHora(2026, 12, 31)};
    return cte;
}

model::CTe multimodal() {
    model::CTe cte = cte_exemplos::cteRodoviario();
    cte.ide.modal = model::Modal::mdMultimodal;
    cte.infCTeNorm.multimodal = {
        .COTM = "COTM-2026-001",
        .indNegociavel = model::Indicador::tiNao,
        .seg = {.infSeg = {.xSeg = "PORTO SEGURO CIA SEGUROS", .CNPJ = "33164021000100"},
                .nApol = "0531541234567",
                .nAver = "0000000000001234"}};
    return cte;
}

// A sample function is tested only once it is listed here. The 19 entries run through both tests,
// 38 cases in all, under names such as Exemplos/CTeWEsquema.PassaNoLayoutENoModal/Aereo.
INSTANTIATE_TEST_SUITE_P(
    Exemplos, CTeWEsquema,
    ::testing::Values(Exemplo{"Rodoviario", cte_exemplos::cteRodoviario},
                      Exemplo{"Processado", cte_exemplos::cteRodoviarioProcessado},
                      Exemplo{"NotaFiscal", cte_exemplos::cteRodoviarioNotaFiscal},
                      Exemplo{"OutrosDocumentos", cte_exemplos::cteRodoviarioOutrosDocumentos},
                      Exemplo{"Complemento", cte_exemplos::cteComplemento},
                      Exemplo{"OS", cte_exemplos::cteOS}, Exemplo{"Homologacao", homologacao},
                      Exemplo{"ContingenciaFSDA", contingenciaFSDA},
                      Exemplo{"ExportacaoComOutroTomador", exportacaoComOutroTomador},
                      Exemplo{"ConsumidorFinal", consumidorFinal},
                      Exemplo{"OSComProprietario", osComProprietario},
                      Exemplo{"ComplementoOS", complementoOS}, Exemplo{"Aereo", aereo},
                      Exemplo{"Aquaviario", aquaviario}, Exemplo{"Ferroviario", ferroviario},
                      Exemplo{"Dutoviario", dutoviario}, Exemplo{"Multimodal", multimodal},
                      Exemplo{"Anulacao", anulacao}, Exemplo{"Substituto", substituto}),
    [](const ::testing::TestParamInfo<Exemplo>& caso) { return std::string(caso.param.nome); });

}  // namespace
}  // namespace cte::xml
