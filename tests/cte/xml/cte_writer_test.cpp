// The CT-e writer: group order, the key, parties, taker, ICMS, signature and warnings.
#include "cte/xml/cte_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "support/cte_exemplos.h"
#include "support/fuso_fixo.h"

namespace cte::xml {
namespace {

using cte_exemplos::cteRodoviario;

// The golden texts use a fixed offset.
class CTeWTest : public testing_support::ComFusoFixo {
  protected:
    // Takes the document by reference because the writer changes it: the key, a drawn cCT, a zero
    // country and dropped autXML entries are read back from it by the tests. The result of
    // GerarXml is ignored; tests judge the text and the warnings instead.
    std::string escrever(model::CTe& cte) {
        CTeW escritor(cte);
        escritor.GerarXml();
        // Copied out, since the writer and its list end with this call.
        alertas_ = escritor.gerador.ListaDeAlertas;
        return escritor.gerador.ArquivoFormatoXML;
    }

    // Looks for a fragment inside each warning of the latest escrever, so a tag name is enough to
    // find one. Before the first call the list is empty and the answer is false.
    bool alertou(std::string_view trecho) const {
        return std::any_of(alertas_.begin(), alertas_.end(), [&](const std::string& alerta) {
            return alerta.find(trecho) != std::string::npos;
        });
    }

    // Replaced, not extended, by each escrever: a test that writes two documents sees only the
    // second one's warnings. Tests that build their own CTeW leave it untouched.
    std::vector<std::string> alertas_;
};

// The first element `tag` with its content, or "" when absent.
std::string elemento(const std::string& xml, const std::string& tag) {
    // Matches the bare opening tag, so an element with attributes, such as infCte or infModal, is
    // never found. The closing ">" in the search also keeps "ICMS" from stopping at ICMS00.
    const auto inicio = xml.find("<" + tag + ">");
    if (inicio == std::string::npos) {
        return "";
    }
    const std::string fecho = "</" + tag + ">";
    // Takes the first closing tag after the start; an element nested in another of the same name
    // would be cut short.
    const auto fim = xml.find(fecho, inicio);
    // The length runs from the opening tag to the end of the closing one. For "<ide>x</ide>" at
    // position 10, fim is 16 and the closing tag has 6 characters, so 16 + 6 - 10 = 12. An element
    // that is never closed counts as absent.
    return fim == std::string::npos ? "" : xml.substr(inicio, fim + fecho.size() - inicio);
}

TEST_F(CTeWTest, ChaveDefineIdDigitoECodigoNumerico) {
    model::CTe cte = cteRodoviario();
    cte.ide.cCT = 0;  // drawn at random when the key is built
    const std::string xml = escrever(cte);
    // The Id is "CTe" followed by the key.
    const std::string chave = cte.infCTe.Id.substr(3);
    // ASSERT, because substr(35, 8) below throws on a key shorter than 35 characters.
    ASSERT_EQ(chave.size(), 44u);
    EXPECT_NE(cte.ide.cCT, 0);
    // The code starts at 35 after UF (2), year and month (4), CNPJ (14), model (2), series (3),
    // number (9) and emission form (1). It is padded to eight digits, so 1234 would appear as
    // 00001234.
    EXPECT_EQ(fmt::format("{:08}", cte.ide.cCT), chave.substr(35, 8));
    EXPECT_EQ(cte.ide.cDV, chave.back() - '0');
    // The drawn code has to be the same in three places: the document, the key and the text.
    EXPECT_NE(xml.find("<cCT>" + chave.substr(35, 8) + "</cCT>"), std::string::npos);
    EXPECT_NE(xml.find(fmt::format("<cDV>{}</cDV>", cte.ide.cDV)), std::string::npos);

    // With the sample's own nonzero cCT nothing is drawn and the key comes out the same each time.
    // The other tests depend on this when they compare with kChaveRodoviario.
    model::CTe fixo = cteRodoviario();
    escrever(fixo);
    EXPECT_EQ(fixo.infCTe.Id, "CTe" + std::string(cte_exemplos::kChaveRodoviario));
}

TEST_F(CTeWTest, QuadroSemProtocoloEComProtocolo) {
    model::CTe simples = cteRodoviario();
    const std::string chave(cte_exemplos::kChaveRodoviario);
    const std::string xml = escrever(simples);
    EXPECT_TRUE(
        xml.starts_with("<CTe xmlns=\"http://www.portalfiscal.inf.br/cte\"><infCte "
                        "versao=\"3.00\" Id=\"CTe" +
                        chave + "\"><ide><cUF>35</cUF><cCT>24681357</cCT>"))
        << xml;
    // The QR code sits outside the signed group, as the schema places it.
    EXPECT_TRUE(
        xml.ends_with("</infCte><infCTeSupl><qrCodCTe>https://nfe.fazenda.sp.gov.br/"
                      "CTeConsulta/qrCode?chCTe=" +
                      chave + "&amp;tpAmb=1</qrCodCTe></infCTeSupl></CTe>"))
        << xml;
    // The plain sample raises no warning. ConferenciaDeConteudo builds on that when it expects
    // exactly one after a single alteration.
    EXPECT_TRUE(alertas_.empty());

    // With a protocol in the document the writer wraps everything in cteProc, and the inner CTe
    // still declares its own namespace.
    model::CTe processado = cte_exemplos::cteRodoviarioProcessado();
    const std::string proc = escrever(processado);
    EXPECT_TRUE(
        proc.starts_with("<cteProc versao=\"3.00\" xmlns=\"http://www.portalfiscal.inf.br/"
                         "cte\"><CTe xmlns=\"http://www.portalfiscal.inf.br/cte\">"))
        << proc;
    EXPECT_TRUE(proc.ends_with(
        "</Signature></CTe><protCTe versao=\"3.00\"><infProt Id=\"CTe135260000012345\">"
        "<tpAmb>1</tpAmb><verAplic>SP-CTe-2026-12-01</verAplic><chCTe>" +
        chave +
        "</chCTe><dhRecbto>2026-12-10T14:31:05-03:00</dhRecbto><nProt>135260000012345</nProt>"
        "<digVal>5bQJfsPAoe6n+BhC6GW4GouiPBI=</digVal><cStat>100</cStat><xMotivo>Autorizado o "
        "uso do CT-e</xMotivo></infProt></protCTe></cteProc>"))
        << proc;
    // The signature refers to the signed group by its Id, so the reference must be "#" plus
    // exactly that Id.
    EXPECT_NE(proc.find("<Reference URI=\"#CTe" + chave + "\">"), std::string::npos);

    model::CTe os = cte_exemplos::cteOS();
    // The protocol is borrowed from the model 57 sample; this part looks only at the wrapper and
    // at how infProt opens.
    os.procCTe = processado.procCTe;
    // With no Id the attribute disappears from infProt, where the processed sample above has one.
    os.procCTe.Id.clear();
    const std::string procOS = escrever(os);
    EXPECT_TRUE(procOS.starts_with(
        "<cteOSProc versao=\"3.00\" xmlns=\"http://www.portalfiscal.inf.br/cte\"><CTeOS "
        "xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"3.00\"><infCte"))
        << procOS;
    EXPECT_NE(procOS.find("</CTeOS><protCTe versao=\"3.00\"><infProt><tpAmb>"), std::string::npos);
    EXPECT_TRUE(procOS.ends_with("</cteOSProc>"));
}

TEST_F(CTeWTest, OrdemDosGruposDoModelo57) {
    model::CTe cte = cteRodoviario();
    cte.infRespTec = {.CNPJ = "12345678000195",
                      .xContato = "SUPORTE QVCTE",
                      .email = "suporte@qvcte.com.br",
                      .fone = "(19) 3251-0000",
                      .idCSRT = 0,
                      .hashCSRT = ""};
    const std::string xml = escrever(cte);
    // Zero is a usable start because the root tag comes before <ide>, which puts the first
    // position above it.
    std::size_t anterior = 0;
    for (const char* grupo : {"<ide>",
                              "<toma3>",
                              "</ide>",
                              "<compl>",
                              "<emit>",
                              "<rem>",
                              "<exped>",
                              "<receb>",
                              "<dest>",
                              "<vPrest>",
                              "<imp>",
                              "<infCTeNorm>",
                              "<infCarga>",
                              "<infDoc>",
                              "<infNFe>",
                              "<docAnt>",
                              "<infModal versaoModal=\"3.00\"><rodo>",
                              "<cobr>",
                              "</infCTeNorm>",
                              "<autXML>",
                              "<infRespTec>",
                              "</infCte>"}) {
        // find returns the first occurrence in the whole text, so a marker must not turn up before
        // its own group. The </ide> entry after <toma3> shows that the taker lies inside ide.
        const auto posicao = xml.find(grupo);
        // Stops the test here, because npos is the largest position: kept in anterior, it would
        // make each later comparison fail as well.
        ASSERT_NE(posicao, std::string::npos) << grupo;
        EXPECT_GT(posicao, anterior) << grupo;
        anterior = posicao;
    }
    // Vehicles, drivers and insurance are held but not part of this layout's road group.
    EXPECT_EQ(elemento(xml, "rodo"), "<rodo><RNTRC>45871236</RNTRC></rodo>");
    EXPECT_EQ(xml.find("<seg>"), std::string::npos);
    // The phone is reduced to its digits, (19) 3251-0000 to 1932510000. A zero idCSRT and an empty
    // hashCSRT leave no element.
    EXPECT_EQ(elemento(xml, "infRespTec"),
              "<infRespTec><CNPJ>12345678000195</CNPJ><xContato>SUPORTE QVCTE</xContato>"
              "<email>suporte@qvcte.com.br</email><fone>1932510000</fone></infRespTec>");
}

TEST_F(CTeWTest, ComponenteSemValorNaoEEscrito) {
    model::CTe cte = cteRodoviario();
    const std::string vPrest = elemento(escrever(cte), "vPrest");
    // The component disappears together with its name instead of going out with a zero amount. The
    // check means something only while the sample holds a component called DESPACHO; SEC/CAT below
    // shows that one with an amount stays.
    EXPECT_EQ(vPrest.find("DESPACHO"), std::string::npos);
    EXPECT_NE(vPrest.find("<Comp><xNome>SEC/CAT</xNome><vComp>150.00</vComp></Comp>"),
              std::string::npos);
}

TEST_F(CTeWTest, DestinatarioEstrangeiro) {
    model::CTe cte = cteRodoviario();
    // With no CNPJ or CPF and a country other than Brazil, the writer puts out fourteen zeros as
    // the CNPJ.
    cte.dest.CNPJCPF = "";
    cte.dest.enderDest.cPais = 639;
    cte.dest.enderDest.xPais = "ARGENTINA";
    const std::string dest = elemento(escrever(cte), "dest");
    EXPECT_TRUE(dest.starts_with("<dest><CNPJ>00000000000000</CNPJ>")) << dest;
    // City and state give way to the values for abroad, while the CEP stays as it was. The country
    // code is padded to four digits, 639 to 0639.
    EXPECT_NE(dest.find("<cMun>9999999</cMun><xMun>EXTERIOR</xMun><CEP>80010010</CEP>"
                        "<UF>EX</UF><cPais>0639</cPais><xPais>ARGENTINA</xPais>"),
              std::string::npos)
        << dest;
    // The writer replaces the values in the text only.
    EXPECT_EQ(cte.dest.enderDest.cMun, 4106902);
    // Warnings carry the path of their tag, so this rules out one raised on the consignee's own
    // fields, the missing CNPJ among them.
    EXPECT_FALSE(alertou("<dest>")) << ::testing::PrintToString(alertas_);
}

TEST_F(CTeWTest, TerminoNoExteriorTemNomeEUFDoExterior) {
    model::CTe cte = cteRodoviario();
    // The municipality code 9999999 is what marks the destination as abroad; name and state then
    // go out as EXTERIOR and EX, whatever the document holds.
    cte.ide.cMunFim = 9999999;
    cte.ide.xMunFim = "BUENOS AIRES";
    cte.ide.UFFim = "";
    const std::string xml = escrever(cte);
    EXPECT_NE(xml.find("<cMunFim>9999999</cMunFim><xMunFim>EXTERIOR</xMunFim><UFFim>EX</UFFim>"),
              std::string::npos)
        << elemento(xml, "ide");
    // The empty UFFim raises no warning, as EX goes out in its place.
    EXPECT_FALSE(alertou("UFFim")) << ::testing::PrintToString(alertas_);
    EXPECT_EQ(cte.ide.xMunFim, "BUENOS AIRES");
}

TEST_F(CTeWTest, PaisZeroPassaASerBrasilNoDocumento) {
    model::CTe cte = cteRodoviario();
    // Unlike the values for abroad, the country 1058 is written back into the document, not just
    // into the text. The empty xPais stays out of the address.
    cte.receb.enderReceb.cPais = 0;
    cte.receb.enderReceb.xPais = "";
    const std::string receb = elemento(escrever(cte), "receb");
    EXPECT_EQ(cte.receb.enderReceb.cPais, 1058);
    EXPECT_NE(receb.find("<UF>SC</UF><cPais>1058</cPais></enderReceb>"), std::string::npos)
        << receb;
}

// The number as entered, the setting of AjustarTagNro, and the number expected in the text.
struct CasoNumero {
    const char* nro;
    bool ajustar;
    const char* escrito;
};

// WithParamInterface adds the parameter to the CTeWTest fixture; TestWithParam would bring in a
// second Test base class.
class NumeroDaCasa : public CTeWTest, public ::testing::WithParamInterface<CasoNumero> {};

TEST_P(NumeroDaCasa, ZerosAEsquerdaSoComUmOuDoisDigitos) {
    model::CTe cte = cteRodoviario();
    cte.rem.enderReme.nro = GetParam().nro;
    // The writer is built by hand because the option must be set between its construction and
    // GerarXml, which escrever does not allow.
    CTeW escritor(cte);
    escritor.Opcoes.AjustarTagNro = GetParam().ajustar;
    escritor.GerarXml();
    // Searched within the sender's address, since other addresses have a nro too.
    EXPECT_NE(elemento(escritor.gerador.ArquivoFormatoXML, "enderReme")
                  .find(fmt::format("<nro>{}</nro>", GetParam().escrito)),
              std::string::npos);
}

// One or two digits are padded to three, after trimming: " 42 " becomes 042. Three digits stay,
// and so does text with a letter, such as 12A or SN. With the option off, 7 goes out as it is.
INSTANTIATE_TEST_SUITE_P(
    Casos, NumeroDaCasa,
    ::testing::Values(CasoNumero{"7", true, "007"}, CasoNumero{" 42 ", true, "042"},
                      CasoNumero{"123", true, "123"}, CasoNumero{"12A", true, "12A"},
                      CasoNumero{"SN", true, "SN"}, CasoNumero{"7", false, "7"}));

TEST_F(CTeWTest, HomologacaoTrocaONomeDasQuatroPartes) {
    model::CTe cte = cteRodoviario();
    cte.ide.tpAmb = model::TipoAmbiente::taHomologacao;
    const std::string xml = escrever(cte);
    // Sender, dispatcher, receiver and consignee get the fixed text; the issuer, checked after the
    // loop, keeps its name.
    for (const char* parte : {"rem", "exped", "receb", "dest"}) {
        EXPECT_NE(
            elemento(xml, parte)
                .find("<xNome>CT-E EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL</xNome>"),
            std::string::npos)
            << parte;
    }
    EXPECT_NE(elemento(xml, "emit").find("<xNome>TRANSPORTES SERRA AZUL LTDA</xNome>"),
              std::string::npos);
    // The replacement is made in the text only, so the document can be written again with its real
    // names.
    EXPECT_EQ(cte.rem.xNome, "INDÚSTRIA METALÚRGICA PAULISTA LTDA");
}

// The registration as entered, and what the IE element should contain.
struct CasoInscricao {
    const char* ie;
    const char* escrito;  // "" when no element
};

class InscricaoDaParte : public CTeWTest, public ::testing::WithParamInterface<CasoInscricao> {};

TEST_P(InscricaoDaParte, IsentoOuSoDigitos) {
    model::CTe cte = cteRodoviario();
    cte.exped.IE = GetParam().ie;
    const std::string exped = elemento(escrever(cte), "exped");
    // Both forms include the neighbouring tags. With nothing expected, xNome has to follow CNPJ
    // directly, which rules out an empty IE element as well.
    const std::string esperado = *GetParam().escrito == '\0'
                                     ? std::string("</CNPJ><xNome>")
                                     : fmt::format("</CNPJ><IE>{}</IE><xNome>", GetParam().escrito);
    EXPECT_NE(exped.find(esperado), std::string::npos) << exped;
}

INSTANTIATE_TEST_SUITE_P(Casos, InscricaoDaParte,
                         ::testing::Values(CasoInscricao{"ISENTO", "ISENTO"},
                                           CasoInscricao{"  ISENTO ", "ISENTO"},
                                           CasoInscricao{"isento", ""},
                                           CasoInscricao{"582.314.567.118", "582314567118"},
                                           CasoInscricao{"", ""}));

TEST_F(CTeWTest, TelefoneSoDigitosEOpcional) {
    model::CTe cte = cteRodoviario();
    cte.rem.fone = "(11) 3287-4500";
    // An empty phone leaves no element at all, not an empty one.
    cte.exped.fone = "";
    const std::string xml = escrever(cte);
    EXPECT_NE(elemento(xml, "rem").find("<fone>1132874500</fone>"), std::string::npos);
    EXPECT_EQ(elemento(xml, "exped").find("<fone>"), std::string::npos);
    // The issuer's phone goes inside the address, right after the state.
    EXPECT_NE(elemento(xml, "enderEmit").find("<UF>SP</UF><fone>1932514400</fone>"),
              std::string::npos);
}

TEST_F(CTeWTest, ComplementoSemInfCTeNormComChaveComplementada) {
    model::CTe cte = cte_exemplos::cteComplemento();
    const std::string xml = escrever(cte);
    // A complement has infCteComp, with the key of the CT-e it completes, in place of infCTeNorm.
    EXPECT_EQ(xml.find("<infCTeNorm>"), std::string::npos);
    EXPECT_NE(xml.find("<infCteComp><chCTe>" + std::string(cte_exemplos::kChaveComplementada) +
                       "</chCTe></infCteComp>"),
              std::string::npos);
    EXPECT_TRUE(alertas_.empty()) << ::testing::PrintToString(alertas_);
}

// contingencia tells whether the date and the justification should appear for this emission form.
struct CasoEmissao {
    model::TipoEmissao tpEmis;
    bool contingencia;
};

class FormaDeEmissao : public CTeWTest, public ::testing::WithParamInterface<CasoEmissao> {};

TEST_P(FormaDeEmissao, DhContEXJustSoEmFSDA) {
    model::CTe cte = cteRodoviario();
    cte.ide.tpEmis = GetParam().tpEmis;
    // Date and justification are filled for every case, so their absence from the text can only
    // come from the emission form.
    cte.ide.dhCont = cte_exemplos::dataHora(2026, 12, 10, 13, 55, 0);
    cte.ide.xJust = "Falha de comunicação com a SEFAZ";
    const std::string ide = elemento(escrever(cte), "ide");
    // Accents are removed, comunicação to comunicacao, and the -03:00 is the fixture's fixed
    // offset.
    const std::string contingencia =
        "</toma3><dhCont>2026-12-10T13:55:00-03:00</dhCont><xJust>Falha de comunicacao com a "
        "SEFAZ</xJust></ide>";
    EXPECT_EQ(ide.find(contingencia) != std::string::npos, GetParam().contingencia) << ide;
    // The check above would also pass for a normal emission whose dhCont merely looked different;
    // this one rules out the element in whatever form.
    EXPECT_EQ(ide.find("<dhCont>") != std::string::npos, GetParam().contingencia) << ide;
}

INSTANTIATE_TEST_SUITE_P(Casos, FormaDeEmissao,
                         ::testing::Values(CasoEmissao{model::TipoEmissao::teNormal, false},
                                           CasoEmissao{model::TipoEmissao::teDPEC, false},
                                           CasoEmissao{model::TipoEmissao::teFSDA, true}));

// A required date that is missing is not left out: the text gets an empty element and the list a
// warning that names the field.
TEST_F(CTeWTest, ContingenciaSemDataAlerta) {
    model::CTe cte = cteRodoviario();
    cte.ide.tpEmis = model::TipoEmissao::teFSDA;
    cte.ide.xJust = "Falha de comunicação com a SEFAZ";
    const std::string ide = elemento(escrever(cte), "ide");
    EXPECT_NE(ide.find("<dhCont/>"), std::string::npos) << ide;
    EXPECT_TRUE(alertou("dhCont")) << ::testing::PrintToString(alertas_);
}

TEST_F(CTeWTest, AutXMLRepetindoUmaParteSaiDoDocumento) {
    model::CTe cte = cteRodoviario();
    // Empties the sample's own entries, so that the count below concerns just the four added here.
    cte.autXML.Clear();
    cte.autXML.Add().CNPJCPF = "51.987.234/0001-05";  // the consignee, punctuated
    cte.autXML.Add().CNPJCPF = "11222333000181";
    cte.autXML.Add().CNPJCPF = "55789123000145";  // the dispatcher
    cte.autXML.Add().CNPJCPF = "27845196355";
    const std::string xml = escrever(cte);
    // Entries that repeat a party are removed from the document's own collection, and the others
    // keep their order. ASSERT protects the two index accesses that follow.
    ASSERT_EQ(cte.autXML.Count(), 2u);
    EXPECT_EQ(cte.autXML[0].CNPJCPF, "11222333000181");
    EXPECT_EQ(cte.autXML[1].CNPJCPF, "27845196355");
    EXPECT_NE(xml.find("</imp><infCTeNorm>"), std::string::npos);
    // The length decides the element: 14 characters go out as CNPJ, 11 as CPF.
    EXPECT_NE(xml.find("</infCTeNorm><autXML><CNPJ>11222333000181</CNPJ></autXML><autXML><CPF>"
                       "27845196355</CPF></autXML></infCte>"),
              std::string::npos)
        << xml;
}

// Alphanumeric CNPJs are told apart by their letters: one with the same digits as a party's is
// another company, and stays.
TEST_F(CTeWTest, AutXMLDeCNPJAlfanumericoPelasLetras) {
    model::CTe cte = cteRodoviario();
    cte.receb.CNPJCPF = "12ABC34501DE35";
    cte.autXML.Clear();
    cte.autXML.Add().CNPJCPF = "12.ABC.345/01DE-35";  // the receiver, punctuated
    cte.autXML.Add().CNPJCPF = "12ABN34501DE35";      // same digits, other letters
    escrever(cte);
    // Reduced to digits, both entries would read 123450135, the same as the receiver, and both
    // would be dropped. Compared with their letters, ABC matches the receiver and ABN does not.
    ASSERT_EQ(cte.autXML.Count(), 1u);
    EXPECT_EQ(cte.autXML[0].CNPJCPF, "12ABN34501DE35");
}

TEST_F(CTeWTest, MaisDeDezAutXMLAlerta) {
    model::CTe cte = cteRodoviario();
    // Ten more on top of the sample's own entry exceed the limit of 10. They share one CNPJ and
    // still count, so entries are dropped for repeating a party, not for repeating each other.
    for (int i = 0; i < 10; ++i) {
        cte.autXML.Add().CNPJCPF = "11222333000181";
    }
    escrever(cte);
    EXPECT_TRUE(alertou("Número de ocorrências maior que o máximo permitido - Máximo 10"));
}

// Name and registration of a taker outside the parties, and the group expected to be written for
// them.
struct CasoTomador {
    const char* nome;
    const char* ie;
    const char* grupo;
};

class GrupoDoTomador : public CTeWTest, public ::testing::WithParamInterface<CasoTomador> {};

TEST_P(GrupoDoTomador, Toma3OuToma4NuncaAmbos) {
    model::CTe cte = cteRodoviario();
    model::Toma4& toma = cte.ide.toma4;
    // Each case asks for a separate taker with full address and CNPJ; only name and IE vary, so
    // they alone explain which group is chosen.
    toma.toma = model::Tomador::tmOutros;
    toma.CNPJCPF = "61234570000130";
    toma.IE = GetParam().ie;
    toma.xNome = GetParam().nome;
    toma.enderToma = cte_exemplos::endereco("AV JOHN BOYD DUNLOP", "3900", "JARDIM", 3509502,
                                            "Campinas", 13060250, "SP");
    const std::string ide = elemento(escrever(cte), "ide");
    const bool toma3 = ide.find("<toma3>") != std::string::npos;
    const bool toma4 = ide.find("<toma4>") != std::string::npos;
    // Unequal flags mean exactly one of the two groups: both or neither would fail.
    EXPECT_NE(toma3, toma4);
    EXPECT_NE(ide.find(GetParam().grupo), std::string::npos) << ide;
}

// The name decides. A registration without a name still gives toma3, and only the third case, with
// a name, gives toma4.
INSTANTIATE_TEST_SUITE_P(
    Casos, GrupoDoTomador,
    ::testing::Values(CasoTomador{"", "", "<toma3><toma>0</toma></toma3>"},
                      CasoTomador{"", "244581332110", "<toma3><toma>0</toma></toma3>"},
                      CasoTomador{
                          "RODOBAND", "244581332110",
                          "<toma4><toma>4</toma><CNPJ>61234570000130</CNPJ><IE>244581332110</IE>"
                          "<xNome>RODOBAND</xNome><enderToma>"}));

// The tax situation to select, and the one group expected inside ICMS.
struct CasoICMS {
    model::CSTIcms situacao;
    const char* grupo;
};

class GrupoDoICMS : public CTeWTest, public ::testing::WithParamInterface<CasoICMS> {};

TEST_P(GrupoDoICMS, UmGrupoPelaSituacao) {
    using cte_exemplos::reais;
    using model::CSTIcms;
    model::CTe cte = cteRodoviario();
    model::ICMS& icms = cte.imp.ICMS;
    // SituTrib makes the choice. The groups below are filled in every case, so that a group
    // written by mistake would show up in the comparison.
    icms.SituTrib = GetParam().situacao;
    // The values follow the order of the fields: CST, reduction, base, rate and tax. Here 12% of
    // 800 is 96.
    icms.ICMS20 = {CSTIcms::cst20, reais(20), reais(800), reais(12), reais(96)};
    // cst40, cst41 and cst51 share this group, and the CST printed is the group's own, so it has
    // to follow the case. For the other situations the value goes unused.
    icms.ICMS45.CST = GetParam().situacao;
    icms.ICMS60 = {CSTIcms::cst60, reais(1000), reais(120), reais(12), model::Currency()};
    // 12% of 1000 is 120, and 24 is the credit. The zero given second leaves no element in the
    // expected text; the same goes for ICMSOutraUF, where 7% of 1000 is 70.
    icms.ICMS90 = {CSTIcms::cst90, model::Currency(), reais(1000),
                   reais(12),      reais(120),        reais(24)};
    icms.ICMSOutraUF = {CSTIcms::cstICMSOutraUF, model::Currency(), reais(1000), reais(7),
                        reais(70)};
    icms.ICMSSN.indSN = 1;
    // The comparison covers the whole ICMS element, so a second group beside the expected one
    // fails the case.
    EXPECT_EQ(elemento(escrever(cte), "ICMS"), fmt::format("<ICMS>{}</ICMS>", GetParam().grupo));
}

// cst00 has no values set in the test: they come from the sample, 12% of 1850.00 being 222.00.
// cst90, cstICMSOutraUF and cstICMSSN all print CST 90 and are told apart by the group's name.
INSTANTIATE_TEST_SUITE_P(
    Casos, GrupoDoICMS,
    ::testing::Values(
        CasoICMS{model::CSTIcms::cst00,
                 "<ICMS00><CST>00</CST><vBC>1850.00</vBC><pICMS>12.00</pICMS><vICMS>222.00</"
                 "vICMS></ICMS00>"},
        CasoICMS{model::CSTIcms::cst20,
                 "<ICMS20><CST>20</CST><pRedBC>20.00</pRedBC><vBC>800.00</vBC><pICMS>12.00</"
                 "pICMS><vICMS>96.00</vICMS></ICMS20>"},
        CasoICMS{model::CSTIcms::cst40, "<ICMS45><CST>40</CST></ICMS45>"},
        CasoICMS{model::CSTIcms::cst41, "<ICMS45><CST>41</CST></ICMS45>"},
        CasoICMS{model::CSTIcms::cst51, "<ICMS45><CST>51</CST></ICMS45>"},
        CasoICMS{model::CSTIcms::cst60,
                 "<ICMS60><CST>60</CST><vBCSTRet>1000.00</vBCSTRet><vICMSSTRet>120.00</"
                 "vICMSSTRet><pICMSSTRet>12.00</pICMSSTRet></ICMS60>"},
        CasoICMS{model::CSTIcms::cst90,
                 "<ICMS90><CST>90</CST><vBC>1000.00</vBC><pICMS>12.00</pICMS><vICMS>120.00</"
                 "vICMS><vCred>24.00</vCred></ICMS90>"},
        CasoICMS{model::CSTIcms::cstICMSOutraUF,
                 "<ICMSOutraUF><CST>90</CST><vBCOutraUF>1000.00</vBCOutraUF><pICMSOutraUF>7.00</"
                 "pICMSOutraUF><vICMSOutraUF>70.00</vICMSOutraUF></ICMSOutraUF>"},
        CasoICMS{model::CSTIcms::cstICMSSN, "<ICMSSN><CST>90</CST><indSN>1</indSN></ICMSSN>"}));

TEST_F(CTeWTest, PartilhaEscritaQuandoABaseEPositiva) {
    using cte_exemplos::reais;
    // The base and the sharing rate to set, and whether the group should be written.
    struct Caso {
        model::Currency base, partilha;
        bool escrita;
    };
    const Caso casos[] = {
        {reais(1850), model::Currency(), true},  // the sharing rate plays no part
        {reais(1850), reais(100), true},
        {model::Currency(), reais(100), false},
    };
    for (const Caso& caso : casos) {
        // A new document for each case, so nothing set by one carries over to the next.
        model::CTe cte = cteRodoviario();
        cte.imp.ICMSUFFim.vBCUFFim = caso.base;
        cte.imp.ICMSUFFim.pICMSInterPart = caso.partilha;
        const std::string grupo = elemento(escrever(cte), "ICMSUFFim");
        // elemento returns "" for an absent group, so a non-empty result means it was written. The
        // third case shows that a sharing rate without a base is not enough.
        EXPECT_EQ(!grupo.empty(), caso.escrita) << caso.base.toString();
        // The sharing rate never goes out, not even at 100 with the group written.
        EXPECT_EQ(grupo.find("pICMSInterPart"), std::string::npos);
    }
}

// The option, whether the document has a full signature, and whether the group should appear.
struct CasoAssinatura {
    TipoGerarTagAssinatura modo;
    bool completa;
    bool escrita;
};

class GrupoDaAssinatura : public CTeWTest, public ::testing::WithParamInterface<CasoAssinatura> {};

TEST_P(GrupoDaAssinatura, ConformeAOpcao) {
    model::CTe cte = cteRodoviario();
    // Without this call the document keeps the empty signature of the sample.
    if (GetParam().completa) {
        cte_exemplos::assinaturaFicticia(cte);
    }
    CTeW escritor(cte);
    // Has to be set before GerarXml, so the writer is built here and escrever, which keeps the
    // default option, is not used.
    escritor.Opcoes.GerarTagAssinatura = GetParam().modo;
    escritor.GerarXml();
    const std::string& xml = escritor.gerador.ArquivoFormatoXML;
    // Searched without the closing ">" because the element carries its namespace as an attribute.
    EXPECT_EQ(xml.find("<Signature") != std::string::npos, GetParam().escrita);
}

// taNunca leaves out even a complete signature and taSempre writes the group without one.
// taSomenteSeAssinada follows the signature's presence, and taSomenteParaNaoAssinada is its
// reverse.
INSTANTIATE_TEST_SUITE_P(
    Casos, GrupoDaAssinatura,
    ::testing::Values(CasoAssinatura{TipoGerarTagAssinatura::taNunca, true, false},
                      CasoAssinatura{TipoGerarTagAssinatura::taSempre, false, true},
                      CasoAssinatura{TipoGerarTagAssinatura::taSomenteSeAssinada, true, true},
                      CasoAssinatura{TipoGerarTagAssinatura::taSomenteSeAssinada, false, false},
                      CasoAssinatura{TipoGerarTagAssinatura::taSomenteParaNaoAssinada, false, true},
                      CasoAssinatura{TipoGerarTagAssinatura::taSomenteParaNaoAssinada, true,
                                     false}));

TEST_F(CTeWTest, GrupoDaAssinaturaCompleto) {
    model::CTe cte = cteRodoviario();
    cte_exemplos::assinaturaFicticia(cte);
    cte.signature.X509Certificate = "MIJt\r\nQ4sf";  // line breaks of a stored certificate
    const std::string xml = escrever(cte);
    // The group comes after infCTeSupl, outside the signed infCte. Algorithms and transforms are
    // compared as one text because signature checkers depend on them and on their order.
    EXPECT_NE(
        xml.find("</infCTeSupl><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
                 "<CanonicalizationMethod "
                 "Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/><SignatureMethod "
                 "Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/><Reference "
                 "URI=\"#CTe" +
                 std::string(cte_exemplos::kChaveRodoviario) +
                 "\"><Transforms><Transform "
                 "Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/><Transform "
                 "Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/></"
                 "Transforms><DigestMethod "
                 "Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/><DigestValue>"
                 "5bQJfsPAoe6n+BhC6GW4GouiPBI=</DigestValue></Reference></SignedInfo>"
                 "<SignatureValue>"),
        std::string::npos)
        << xml;
    // The line breaks inside the certificate are gone: MIJt and Q4sf are joined into one run.
    EXPECT_NE(xml.find("<KeyInfo><X509Data><X509Certificate>MIJtQ4sf</X509Certificate></X509Data>"
                       "</KeyInfo></Signature></CTe>"),
              std::string::npos);

    // A value that is not base64 still cannot break the document.
    cte.signature.SignatureValue = "AB<CD";
    EXPECT_NE(escrever(cte).find("<SignatureValue>AB&lt;CD</SignatureValue>"), std::string::npos);
}

// The description names the test, alterar makes the change to the sample, and alerta is the full
// warning expected.
struct CasoConteudo {
    const char* descricao;
    std::function<void(model::CTe&)> alterar;
    const char* alerta;  // "" when none is expected
};

class ConferenciaDeConteudo : public CTeWTest,
                              public ::testing::WithParamInterface<CasoConteudo> {};

TEST_P(ConferenciaDeConteudo, ConteudoInvalidoViraAlerta) {
    model::CTe cte = cteRodoviario();
    GetParam().alterar(cte);
    const std::string xml = escrever(cte);
    // Invalid content does not stop the writer: the text still comes out, and the problem is
    // reported in the list.
    EXPECT_FALSE(xml.empty());
    if (*GetParam().alerta == '\0') {
        EXPECT_TRUE(alertas_.empty()) << ::testing::PrintToString(alertas_);
    } else {
        // Exactly one warning, so a case may break only one thing in the sample. ASSERT also
        // protects the access to the first entry.
        ASSERT_EQ(alertas_.size(), 1u) << ::testing::PrintToString(alertas_);
        // The whole message is compared: path of the group, field, description and reason.
        EXPECT_EQ(alertas_[0], GetParam().alerta);
    }
}

// Index 43 is the key's last character, its check digit. For 355030 the products add up to 3 + 1 +
// 5 + 0 + 3 + 0 = 12, so the digit is 8 and 3550309 is wrong. The sender's CNPJ would need to end
// in 02, not 03.
INSTANTIATE_TEST_SUITE_P(
    Casos, ConferenciaDeConteudo,
    ::testing::Values(
        CasoConteudo{"chave de NF-e com dígito errado",
                     [](model::CTe& cte) { cte.infCTeNorm.infDoc.infNFe[0].chave[43] = '0'; },
                     "TAG:<infCTeNorm><infDoc><infNFe> ID:#chave/chave(Chave de acesso "
                     "da NF-e) - Conteúdo inválido."},
        CasoConteudo{"município com dígito errado",
                     [](model::CTe& cte) { cte.ide.cMunIni = 3550309; },
                     "TAG:<ide> ID:#cMunIni/cMunIni(Código do Município) - Conteúdo "
                     "inválido."},
        CasoConteudo{"UF inexistente", [](model::CTe& cte) { cte.dest.enderDest.UF = "XX"; },
                     "TAG:<dest><enderDest> ID:#UF/UF(Sigla da UF) - Conteúdo inválido."},
        CasoConteudo{"UF EX com município do exterior",
                     [](model::CTe& cte) {
                         // EX is no Brazilian state, yet it is accepted here together with the
                         // municipality code for abroad.
                         cte.ide.UFFim = "EX";
                         cte.ide.cMunFim = 9999999;
                         cte.ide.xMunFim = "EXTERIOR";
                     },
                     ""},
        CasoConteudo{"município criado fora da regra do dígito",
                     [](model::CTe& cte) {
                         // By the rule 520393 adds up to 30 and calls for a 0, but the code was
                         // issued with a 9 and is accepted as a known exception. Its first two
                         // digits, 52, belong to Goiás, hence the GO below.
                         cte.ide.cMunFim = 5203939;
                         cte.ide.UFFim = "GO";
                     },
                     ""},
        CasoConteudo{"CNPJ do remetente inválido",
                     [](model::CTe& cte) { cte.rem.CNPJCPF = "43215678000103"; },
                     "TAG:<rem> ID:#CNPJ/CNPJ(CNPJ) - Conteúdo inválido."},
        CasoConteudo{"mais de dois idDocAnt por emissor",
                     [](model::CTe& cte) {
                         // This must be the issuer's third idDocAnt, one above the limit. It gets
                         // a proper key so that the count is the only thing to warn about.
                         cte.infCTeNorm.docAnt.emiDocAnt[0].idDocAnt.Add().idDocAntEle.Add().chCTe =
                             std::string(cte_exemplos::kChaveCTeAnterior);
                     },
                     "TAG:<infCTeNorm><docAnt><emiDocAnt> ID:#idDocAnt/idDocAnt(idDocAnt) "
                     "- Número de ocorrências maior que o máximo permitido - Máximo 02."}),
    [](const ::testing::TestParamInfo<CasoConteudo>& caso) {
        // Test names accept no spaces or accents, so each byte that is not a letter or digit
        // becomes an underscore; "í" takes two bytes and gives two. Descriptions must still differ
        // after that. The cast is needed because isalnum is undefined for negative char values.
        std::string nome = caso.param.descricao;
        std::replace_if(
            nome.begin(), nome.end(),
            [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
        return nome;
    });

TEST_F(CTeWTest, ObservacaoComAspasNoNomeDoCampoContinuaBemFormada) {
    model::CTe cte = cteRodoviario();
    // xCampo goes out as an attribute, where a bare quote would end the value early; the ampersand
    // has to be escaped as well.
    cte.compl_.ObsCont[0].xCampo = "PEDIDO \"A&B\"";
    const std::string compl_ = elemento(escrever(cte), "compl");
    EXPECT_NE(compl_.find("<ObsCont xCampo=\"PEDIDO &quot;A&amp;B&quot;\"><xTexto>PED-2026-4471"
                          "</xTexto></ObsCont>"),
              std::string::npos)
        << compl_;
}

TEST_F(CTeWTest, EntregaComDataEComplementoSemEntrega) {
    model::CTe cte = cteRodoviario();
    EXPECT_NE(escrever(cte).find("<compl><Entrega><comData><tpPer>1</tpPer><dProg>2026-12-14</"
                                 "dProg></comData><semHora><tpHor>0</tpHor></semHora></Entrega>"
                                 "<origCalc>CAMPINAS</origCalc>"),
              std::string::npos);

    // Complement data with nothing to say leaves no compl element at all. TipoData is set
    // explicitly, because a delivery period would by itself give the group content.
    model::CTe semNada = cteRodoviario();
    semNada.compl_ = model::Compl();
    semNada.compl_.Entrega.TipoData = model::TipoDataPeriodo::tdNaoInformado;
    EXPECT_EQ(escrever(semNada).find("<compl>"), std::string::npos);
}

TEST_F(CTeWTest, CTeOSTomadorTributosFederaisERodoOS) {
    model::CTe cte = cte_exemplos::cteOS();
    const std::string xml = escrever(cte);
    // The OS layout has indIEToma straight after tpServ.
    EXPECT_NE(xml.find("<modal>01</modal><tpServ>6</tpServ><indIEToma>1</indIEToma><cMunIni>"),
              std::string::npos);
    // The taker is a group of its own right after the issuer, not a reference to one of the
    // parties as in toma3.
    EXPECT_NE(xml.find("</emit><toma><CNPJ>15224781000175</CNPJ><IE>087451236</IE>"),
              std::string::npos);
    // The five amounts fit a single base of 4200.00: 0.65%, 3%, 1.5%, 11% and 1%.
    EXPECT_EQ(elemento(xml, "infTribFed"),
              "<infTribFed><vPIS>27.30</vPIS><vCOFINS>126.00</vCOFINS><vIR>63.00</vIR><vINSS>"
              "462.00</vINSS><vCSLL>42.00</vCSLL></infTribFed>");
    EXPECT_NE(xml.find("<infModal versaoModal=\"3.00\"><rodoOS><TAF>350012345678</TAF><veic>"
                       "<placa>BUS2A45</placa><RENAVAM>01122334455</RENAVAM><UF>SP</UF></veic>"
                       "</rodoOS></infModal></infCTeNorm>"),
              std::string::npos)
        << xml;
    EXPECT_TRUE(alertas_.empty()) << ::testing::PrintToString(alertas_);
}

TEST_F(CTeWTest, CTeOSEmHomologacaoTrocaONomeDoTomadorComoNoModelo57) {
    model::CTe cte = cte_exemplos::cteOS();
    cte.ide.tpAmb = model::TipoAmbiente::taHomologacao;
    // The check below looks for the plain hyphen, so a name copied to the text with its en dash
    // would not pass.
    cte.toma.xNome = "CT-E EMITIDO EM AMBIENTE DE HOMOLOGACAO – SEM VALOR FISCAL";  // en dash
    EXPECT_NE(
        elemento(escrever(cte), "toma")
            .find("<xNome>CT-E EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL</xNome>"),
        std::string::npos);
}

TEST_F(CTeWTest, CTeOSExigeINSSDeTomadorPessoaJuridicaEmTransporteDePessoas) {
    model::CTe cte = cte_exemplos::cteOS();
    // Every federal tax is now zero. The group still goes out, with vINSS alone at 0.00, because
    // the taker is a company and the service is transport of people.
    cte.imp.infTribFed = model::InfTribFed();
    const std::string xml = escrever(cte);
    EXPECT_EQ(elemento(xml, "infTribFed"), "<infTribFed><vINSS>0.00</vINSS></infTribFed>");

    model::CTe pessoaFisica = cte_exemplos::cteOS();
    pessoaFisica.imp.infTribFed = model::InfTribFed();
    // Eleven digits are a CPF. For an individual the zero INSS is not required, and the empty
    // group disappears.
    pessoaFisica.toma.CNPJCPF = "27845196355";
    EXPECT_EQ(escrever(pessoaFisica).find("<infTribFed>"), std::string::npos);

    // An alphanumeric CNPJ is a company's too.
    model::CTe alfanumerico = cte_exemplos::cteOS();
    alfanumerico.imp.infTribFed = model::InfTribFed();
    // Letters in the number must not make the taker look like an individual, so the zero vINSS is
    // expected here as well.
    alfanumerico.toma.CNPJCPF = "12ABC34501DE35";
    EXPECT_EQ(elemento(escrever(alfanumerico), "infTribFed"),
              "<infTribFed><vINSS>0.00</vINSS></infTribFed>");
}

}  // namespace
}  // namespace cte::xml
