// Building a CT-e OS from a passenger charter: parties, registrations, taker, invoice.
#include "cte/builders/gerar_cte_os.h"

#include "cte/builders/participantes.h"
#include "modelo57_teste.h"

#include <gtest/gtest.h>

#include <string>

namespace cte::builders {
namespace {

using model::Currency;
using teste::acrescentarParte;
using teste::com;
using teste::linhaModelo57;
using teste::Montagem;
using teste::Registro;

// Turns a literal into a std::string so that it enters the record as text. The pointer must not be
// null, because a std::string cannot be built from one; optional columns are therefore tested
// before they get here.
std::string texto(const char* valor) {
    return valor;
}

// A passenger charter from Campinas (SP) to Curitiba (PR) for the recipient, who is the taker.
Registro linhaCTeOS() {
    // Starts from the shared model 57 record and replaces only the columns that matter here.
    // CEP_ORIG and CEP_DEST fix the start and end of the service, and so which registrations are
    // needed. The invoice columns are blank, null and zero, so the base record yields no referred
    // document. The taker's own address is not touched and stays that of the model 57 record.
    Registro linha = com(linhaModelo57(), {{"TPSERV", texto("6")},
                                           {"CONT_DEST", texto("1")},
                                           {"CEP_ORIG", texto("13010-100")},
                                           {"CEP_DEST", texto("80010-000")},
                                           {"CARAC_AD", texto("FRETAMENTO")},
                                           {"CARAC_SER", texto("")},
                                           {"OBS", texto("GRUPO ESCOLAR")},
                                           {"NAT_CARGA", texto("FRETAMENTO DE PASSAGEIROS")},
                                           {"QTDVOL_NF", 42.5},
                                           {"PLACA_TRA", texto("ONI-8B21")},
                                           {"RENAVAM", texto("01456789012")},
                                           {"UF_TRA", texto("SP")},
                                           {"CGC_TRA", texto("45678901000122")},
                                           {"NOME_TRA", texto("VIAÇÃO BANDEIRANTE LTDA")},
                                           {"INSC_TRA", texto("244.555.666-111")},
                                           {"ESTADO_TRA", texto("SP")},
                                           {"TAF_TRA", texto("350099998888")},
                                           {"NREST_TRA", texto("3500000000000000000099999")},
                                           {"NFISCAL", texto("")},
                                           {"SERIE_NF", texto("")},
                                           {"DTEM_NF", db::Value()},
                                           {"VALOR", 0.0},
                                           {"SEGURADORA", texto("SEGURADORA PAULISTA S.A.")},
                                           {"SEG_APOL", texto("APL-7788")},
                                           {"CST_ICMS", texto("00")},
                                           {"CONS_FIN", texto("N")}});
    // Zeroes the amounts and rates, so that a figure found in the result can be traced to a value
    // set on purpose.
    for (const char* coluna :
         {"VR_PRESTA",  "VR_ADIANT",  "BASE_ICMS",  "ALIQ_ICMS",  "VR_ICMS",
          "BCUFDEST",   "PFCPUFDEST", "AICMSUFDES", "AICMSINTER", "PICMSIPART",
          "VFCPUFDEST", "ICMSUFDEST", "ICMSUFREME", "R_VINSS",    "R_VPIS",
          "R_VCOFINS",  "R_VIR",      "R_VCSLL",    "VL_RED_BC",  "REDBC_ICMS"}) {
        linha[coluna] = 0.0;
    }
    // Must follow the loop, which also clears VR_PRESTA; set earlier, the 5800 would be lost and
    // vTPrest would come out as zero.
    linha["VR_PRESTA"] = 5800.0;
    return linha;
}

// Holds the test setup and runs the build on it. The company starts with both registrations, so
// either kind of service can pass, and a test that needs one missing blanks it through the public
// montagem before calling gerar().
class GerarOS {
  public:
    explicit GerarOS(Registro linha) : montagem(std::move(linha)) {
        montagem.empresa.TAF_EMP = "350012345678";
        montagem.empresa.NREST_EMP = "3500000000000000000012345";
    }

    // Runs the build and returns a reference to the first bill inside montagem, so the GerarOS
    // object must outlive the result. Tests of an aborted build call it too, but drop the
    // reference and look at UltimaMensagem and memo instead.
    const model::CTe& gerar() {
        auto contexto = montagem.contexto();
        GerarCTeOS(contexto);
        return montagem.conhecimentos[0].CTe;
    }

    Montagem montagem;
};

TEST(GerarCTeOS, PassengerCharterBetweenStates) {
    GerarOS os(linhaCTeOS());
    const model::CTe& cte = os.gerar();
    // A build that succeeds leaves no trace in either channel: no message text and no line in the
    // memo.
    EXPECT_EQ(os.montagem.UltimaMensagem, "");
    EXPECT_TRUE(os.montagem.memo.empty());
    EXPECT_EQ(os.montagem.componente.numeroLote, "17");

    EXPECT_EQ(cte.ide.modelo, 67);
    EXPECT_EQ(cte.ide.tpServ, model::TipoServico::tsTranspPessoas);
    EXPECT_EQ(cte.ide.cMunIni, 3509502);
    EXPECT_EQ(cte.ide.xMunIni, "Campinas");
    EXPECT_EQ(cte.ide.UFIni, "SP");
    EXPECT_EQ(cte.ide.cMunFim, 4106902);
    EXPECT_EQ(cte.ide.UFFim, "PR");
    EXPECT_EQ(cte.compl_.xCaracAd, "FRETAMENTO");
    EXPECT_EQ(cte.compl_.xCaracSer, "");
    EXPECT_EQ(cte.compl_.xObs, "GRUPO ESCOLAR");
    EXPECT_EQ(cte.emit.enderEmit.cMun, 3509502);

    EXPECT_EQ(cte.toma.xNome, "ARAUCÁRIA LTDA");
    EXPECT_EQ(cte.toma.IE, "244581332110");
    EXPECT_EQ(cte.toma.fone, "1932268800");
    EXPECT_EQ(cte.toma.enderToma.cMun, 4106902);
    // This postal code belongs to the taker's party columns. CEP_DEST is 80010-000, so a result of
    // 80010000 would mean that the end of the service had been used as the taker's address.
    EXPECT_EQ(cte.toma.enderToma.CEP, 80010010);
    EXPECT_EQ(cte.toma.enderToma.xPais, "BRASIL");
    EXPECT_EQ(cte.toma.email, "contato@DES.com.br");

    EXPECT_EQ(cte.vPrest.vTPrest, *Currency::parse("5800"));
    const model::InfCTeNorm& norm = cte.infCTeNorm;
    EXPECT_EQ(norm.infServico.xDescServ, "FRETAMENTO DE PASSAGEIROS");
    EXPECT_EQ(norm.infServico.qCarga, *Currency::parse("42.5"));
    // SP to PR is an interstate service, so the TAF is filled and the state registration stays
    // empty, although the company has both. The vehicle owner's pair below follows the same
    // choice.
    EXPECT_EQ(norm.rodoOS.TAF, "350012345678");
    EXPECT_EQ(norm.rodoOS.NroRegEstadual, "");
    // The record holds ONI-8B21; the hyphen is dropped on the way into the bill.
    EXPECT_EQ(norm.rodoOS.veic.placa, "ONI8B21");
    EXPECT_EQ(norm.rodoOS.veic.RENAVAM, "01456789012");
    EXPECT_EQ(norm.rodoOS.veic.prop.CNPJCPF, "45678901000122");
    EXPECT_EQ(norm.rodoOS.veic.prop.TAF, "350099998888");
    EXPECT_EQ(norm.rodoOS.veic.prop.NroRegEstadual, "");
    EXPECT_EQ(norm.rodoOS.veic.prop.tpProp, model::TipoProp::tpOutros);
    EXPECT_EQ(norm.infDocRef.Count(), 0u);
    // Has to be an ASSERT, since the next lines index element 0 and must not run on an empty list.
    ASSERT_EQ(norm.seg.Count(), 1u);
    EXPECT_EQ(norm.seg[0].xSeg, "SEGURADORA PAULISTA S.A.");
    EXPECT_EQ(norm.seg[0].respSeg, model::RspSeg::rsEmitenteCTe);
    EXPECT_EQ(norm.seg[0].nApol, "APL-7788");
}

TEST(GerarCTeOS, ServiceWithinOneStateDeclaresStateRegistrations) {
    // Changing the destination postal code alone turns the service into SP to SP. The expected
    // fields then swap: the state registration is filled for company and owner, and TAF is empty
    // for both, although the record still holds the two.
    GerarOS os(com(linhaCTeOS(), {{"CEP_DEST", texto("01310-200")}}));
    const model::CTe& cte = os.gerar();
    EXPECT_EQ(os.montagem.UltimaMensagem, "");
    EXPECT_EQ(cte.infCTeNorm.rodoOS.NroRegEstadual, "3500000000000000000012345");
    EXPECT_EQ(cte.infCTeNorm.rodoOS.TAF, "");
    EXPECT_EQ(cte.infCTeNorm.rodoOS.veic.prop.NroRegEstadual, "3500000000000000000099999");
    EXPECT_EQ(cte.infCTeNorm.rodoOS.veic.prop.TAF, "");
}

// The two rule texts close the expected messages: 839 for a service within one state, 840 for one
// between states. They must stay above kCasosRegistro, which joins them into its rows while it is
// initialised; objects at this level are initialised in the order they are defined.
const std::string kRegra839 =
    "Código de retorno: 839 - Se o tipo de serviço igual a Transporte de Pessoas, modal "
    "rodoviário e Operação Interna (UF de início for igual a UF de fim da prestação) deverá ser "
    "informado o campo Número do Registro Estadual.";
const std::string kRegra840 =
    "Código de retorno: 840 - Se o tipo de serviço igual a Transporte de Pessoas, modal "
    "rodoviário e Operação Interestadual (UF de início for diferente da UF de fim da prestação) "
    "deverá ser informado o campo TAF (Termo de Autorização de Fretamento).";

// One row of the registration table. cepDestino picks the kind of service (01310-200 stays in SP,
// 80010-000 goes to PR), the two flags blank the company's values, and an empty texto means that
// the build must succeed.
struct CasoRegistro {
    const char* descricao;
    const char* cepDestino;
    bool semRegistroEmpresa;
    bool semTafEmpresa;
    // Null when the carrier's columns keep their values.
    const char* colunaTransportadorEmBranco;
    std::string texto;
};

const CasoRegistro kCasosRegistro[] = {
    {"emitente sem registro estadual", "01310-200", true, false, nullptr,
     "Favor informar o \"Número do Registro Estadual\" no Dados da Empresa, Aba Diversos (F8) > "
     "Configurações CTRC.\r\n\r\n" +
         kRegra839},
    {"emitente sem TAF", "80010-000", false, true, nullptr,
     "Favor informar o \"TAF\" no Dados da Empresa, Aba Diversos (F8) > Configurações "
     "CTRC.\r\n\r\n" +
         kRegra840},
    {"transportador sem registro estadual", "01310-200", false, false, "NREST_TRA",
     "Favor informar o \"Número do Registro Estadual\" no Cadastro do Transportador.\r\n\r\n" +
         kRegra839},
    {"transportador sem TAF", "80010-000", false, false, "TAF_TRA",
     "Favor informar o \"TAF\" no Cadastro do Transportador.\r\n\r\n" + kRegra840},
    // What the other kind of service would need may be missing.
    {"interestadual sem registros estaduais", "80010-000", true, false, "NREST_TRA", ""},
    {"intraestadual sem TAF", "01310-200", false, true, "TAF_TRA", ""},
};

class RegistroOS : public testing::TestWithParam<CasoRegistro> {};

TEST_P(RegistroOS, MissingRegistrationOfTheServiceKindStopsTheBuild) {
    const CasoRegistro& caso = GetParam();
    Registro linha = com(linhaCTeOS(), {{"CEP_DEST", texto(caso.cepDestino)}});
    // The null test comes first because a null column name cannot serve as a key.
    if (caso.colunaTransportadorEmBranco) {
        // Spaces instead of an empty string: a column holding only padding has to count as
        // missing. The company's registration below is blanked the same way, while its TAF is
        // tried as a truly empty string.
        linha[caso.colunaTransportadorEmBranco] = texto("   ");
    }
    GerarOS os(linha);
    if (caso.semRegistroEmpresa) {
        os.montagem.empresa.NREST_EMP = "  ";
    }
    if (caso.semTafEmpresa) {
        os.montagem.empresa.TAF_EMP = "";
    }
    os.gerar();
    // Rows without a text lack only what the other kind of service would need, so nothing may be
    // reported. The return keeps them away from the abort checks below.
    if (caso.texto.empty()) {
        EXPECT_EQ(os.montagem.UltimaMensagem, "");
        EXPECT_TRUE(os.montagem.memo.empty());
        return;
    }
    // The message is compared whole, with its leading blank line and its two closing line breaks,
    // and the memo must hold exactly one line, so a second report or a repeated abort would fail.
    EXPECT_EQ(os.montagem.UltimaMensagem, " \r\n" + caso.texto + "\r\n\r\n");
    EXPECT_EQ(os.montagem.memo, std::vector<std::string>{"Operação abortada"});
}

INSTANTIATE_TEST_SUITE_P(Casos, RegistroOS, testing::ValuesIn(kCasosRegistro));

// Pairs the two input codes with the service type, the taker's indicator and the state
// registration expected from them.
struct CasoCodigos {
    const char* tpserv;
    const char* contDest;
    model::TipoServico tpServ;
    model::IndIEDest indIEToma;
    const char* ieTomador;
};

TEST(GerarCTeOS, ServiceTypeAndTakerIndicatorFromTheirCodes) {
    using model::IndIEDest;
    using model::TipoServico;
    // Codes 6, 7 and 8 give the special services, and 0, 1 or blank the normal one. For the taker,
    // 1 and S mean contributor, 2 and N exempt, 9 non-contributor, and the unknown X falls back to
    // contributor. The registration is emptied for 9 but kept for an exempt taker.
    const CasoCodigos casos[] = {
        {"6", "1", TipoServico::tsTranspPessoas, IndIEDest::inContribuinte, "244581332110"},
        {"7", "S", TipoServico::tsTranspValores, IndIEDest::inContribuinte, "244581332110"},
        {"8", "2", TipoServico::tsExcessoBagagem, IndIEDest::inIsento, "244581332110"},
        {"0", "N", TipoServico::tsNormal, IndIEDest::inIsento, "244581332110"},
        {"1", "9", TipoServico::tsNormal, IndIEDest::inNaoContribuinte, ""},
        {"", "X", TipoServico::tsNormal, IndIEDest::inContribuinte, "244581332110"},
    };
    // Each row gets its own GerarOS, so nothing left by one build can reach the next; the trace
    // names the pair of codes, for example 8/2, when a check fails.
    for (const CasoCodigos& caso : casos) {
        SCOPED_TRACE(std::string(caso.tpserv) + "/" + caso.contDest);
        GerarOS os(com(linhaCTeOS(),
                       {{"TPSERV", texto(caso.tpserv)}, {"CONT_DEST", texto(caso.contDest)}}));
        const model::CTe& cte = os.gerar();
        EXPECT_EQ(cte.ide.tpServ, caso.tpServ);
        EXPECT_EQ(cte.ide.indIEToma, caso.indIEToma);
        EXPECT_EQ(cte.toma.IE, caso.ieTomador);
    }
}

TEST(GerarCTeOS, OriginUnknownToSicepLeavesTheStartEmpty) {
    // Only the origin is unknown. The start fields stay at zero and empty text, while the
    // destination is still resolved, so one lookup does not spoil the other.
    GerarOS os(com(linhaCTeOS(), {{"CEP_ORIG", texto("77777-000")}}));
    const model::CTe& cte = os.gerar();
    EXPECT_EQ(cte.ide.cMunIni, 0);
    EXPECT_EQ(cte.ide.xMunIni, "");
    EXPECT_EQ(cte.ide.UFIni, "");
    EXPECT_EQ(cte.ide.cMunFim, 4106902);
}

TEST(GerarCTeOS, ReferredInvoiceWithItsSeriesDateAndValue) {
    // The number is text and keeps its leading zeros, as in 000452. The value has a third decimal
    // to show the reduction to cents: 1234.561 becomes 1234.56.
    GerarOS os(com(linhaCTeOS(), {{"NFISCAL", texto("000452")},
                                  {"SERIE_NF", texto("1")},
                                  {"DTEM_NF", db::Date{2026, 12, 9}},
                                  {"VALOR", 1234.561}}));
    const model::CTe& cte = os.gerar();
    ASSERT_EQ(cte.infCTeNorm.infDocRef.Count(), 1u);
    const auto& documento = cte.infCTeNorm.infDocRef[0];
    EXPECT_EQ(documento.nDoc, "000452");
    EXPECT_EQ(documento.serie, "1");
    EXPECT_EQ(documento.dEmi, platform::encodeDateTime({2026, 12, 9}));
    EXPECT_EQ(documento.vDoc, *Currency::parse("1234.56"));
}

TEST(GerarCTeOS, TakerOutsideProductionAndAbroad) {
    Registro linha = linhaCTeOS();
    // Rewrites the DES party in place with state EX. The bill then carries the municipality code
    // 9999999 instead of one found by postal code.
    acrescentarParte(linha, "DES", "000002", "ARAUCÁRIA LTDA", "99999-999", "Montevideo", "EX");
    GerarOS os(linha);
    // Set before gerar(), because the environment decides whether the taker's real name or the
    // fixed test name goes into the bill.
    os.montagem.componente.ambiente = model::TipoAmbiente::taHomologacao;
    const model::CTe& cte = os.gerar();
    EXPECT_EQ(cte.toma.xNome, kNomeHomologacao);
    EXPECT_EQ(cte.toma.enderToma.cMun, 9999999);
}

TEST(GerarCTeOS, ComplementNamesTheComplementedCTe) {
    // A 44-digit access key; digits 21 and 22 are the model, here 67, as in the bills built by
    // these tests.
    const std::string chave = "35261223456789000195670010000001081000001089";
    GerarOS os(com(linhaCTeOS(), {{"SITUACAO", texto("T")}, {"CTE_REF", chave}}));
    const model::CTe& cte = os.gerar();
    EXPECT_EQ(cte.ide.tpCTe, model::TipoCTe::tcComplemento);
    EXPECT_EQ(cte.infCteComp.chave, chave);

    // The counterpart: with neither the T status nor a reference added, the complement group must
    // keep an empty key.
    GerarOS normal(linhaCTeOS());
    EXPECT_EQ(normal.gerar().infCteComp.chave, "");
}

TEST(GerarCTeOS, TakerWhosePostalCodeSicepLacksStopsTheBuild) {
    Registro linha = linhaCTeOS();
    // Only the taker's postal code becomes unknown; CEP_ORIG and CEP_DEST still resolve. Unlike an
    // unknown origin, which merely leaves fields empty, this stops the build and puts the abort
    // line in the memo.
    acrescentarParte(linha, "DES", "000002", "ARAUCÁRIA LTDA", "66666-000", "Belém", "PA");
    GerarOS os(linha);
    os.gerar();
    // The notice opens with 33 spaces before its title. They are built as a std::string so that
    // the literal can be joined to them with +.
    EXPECT_EQ(os.montagem.UltimaMensagem,
              std::string(33, ' ') +
                  "A V I S O\r\n<DESTINATÁRIO>\r\n    Nome:000002 - ARAUCÁRIA LTDA\r\n    CEP "
                  ":66666-000\r\n    Código município não encontrado\r\n\r\n");
    EXPECT_EQ(os.montagem.memo, std::vector<std::string>{"Operação abortada"});
}

}  // namespace
}  // namespace cte::builders
