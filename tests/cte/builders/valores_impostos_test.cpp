// Values and taxes of a CT-e: rounding, components, ICMS group, sharing, tax text.
#include "cte/builders/valores_impostos.h"

#include "linha_conhecimento.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

namespace cte::builders {
namespace {

using model::CSTIcms;
using model::Currency;
using teste::com;
using teste::Construcao;
using teste::Registro;

// The text must be a valid amount, as the parse result is dereferenced unchecked. Up to four
// decimals are used below, because Currency keeps them.
Currency reais(const char* texto) {
    return *Currency::parse(texto);
}

// A bill of lading of CST 00 without extras: every column the step reads.
Registro linhaValores() {
    Registro linha;
    // Every amount starts at zero, so each case states only the columns it is about, and anything
    // else that appears in a result is a mistake.
    for (const char* coluna :
         {"VR_PRESTA",  "VR_ADIANT",  "VR_FRETE",   "FRETE_PESO", "PEDAGIO",    "SEC_CAT",
          "OUTROS",     "DESPACHO",   "BASE_ICMS",  "ALIQ_ICMS",  "VR_ICMS",    "REDBC_ICMS",
          "BC_ICMSST",  "ALQBC_ST",   "VR_ICMSST",  "BCUFDEST",   "PFCPUFDEST", "AICMSUFDES",
          "AICMSINTER", "PICMSIPART", "VFCPUFDEST", "ICMSUFDEST", "ICMSUFREME"}) {
        linha[coluna] = 0.0;
    }
    // Type "1" adds the two rate components even at zero, and "N" keeps the sharing between states
    // off. Cases about extras alone or about sharing must change these.
    linha["tp_fre_vr"] = std::string("1");
    linha["CST_ICMS"] = std::string("00");
    linha["CONS_FIN"] = std::string("N");
    return linha;
}

TEST(ValorPrestacao, TotalsRoundHalvesToEvenOnTheBinaryValue) {
    struct Caso {
        double prestacao, adiantamento;
        const char *vTPrest, *vRec;
    };
    // The value is rounded as the double holds it, not as its decimal text reads. Taken as decimal
    // text, 2.345 would be an exact half and go to the even 2.34, but the double lies above the
    // half and gives 2.35. The last row shows vRec as 1000 - 200 = 800, with vTPrest unaffected by
    // the advance.
    const Caso casos[] = {
        {100.125, 0, "100.12", "100.12"},  // exactly halfway in binary: to even
        {100.135, 0, "100.14", "100.14"},  // held a little above the half
        {2.345, 0, "2.35", "2.35"},        // held as 2.34500000000000019...
        {1000, 200, "1000.00", "800.00"},  // the advance is not receivable
    };
    for (const auto& caso : casos) {
        const auto linha =
            com(linhaValores(), {{"VR_PRESTA", caso.prestacao}, {"VR_ADIANT", caso.adiantamento}});
        teste::LinhasFalsas linhas({linha});
        // The step reads the current row and does not advance by itself, so the cursor has to be
        // placed on the first row beforehand.
        linhas.next();
        model::VPrest vPrest;
        preencherValorPrestacao(linhas, vPrest);
        EXPECT_EQ(vPrest.vTPrest, reais(caso.vTPrest)) << caso.prestacao;
        EXPECT_EQ(vPrest.vRec, reais(caso.vRec)) << caso.prestacao;
    }
}

// A component reduced to two texts, so that a whole list can be compared at once and a failure
// shows names and amounts.
struct Componente {
    std::string nome;
    std::string valor;
    // Comparing the vectors in EXPECT_EQ needs this equality; both name and amount must match.
    friend bool operator==(const Componente&, const Componente&) = default;
    // GoogleTest finds this operator through the type's namespace and uses it to print the lists
    // when they differ.
    friend std::ostream& operator<<(std::ostream& saida, const Componente& c) {
        return saida << "{" << c.nome << ", " << c.valor << "}";
    }
};

struct CasoComponentes {
    const char* descricao;
    Registro alteracoes;
    std::vector<Componente> esperados;
};

class Componentes : public testing::TestWithParam<CasoComponentes> {};

// The lists are compared element by element, so a component that is missing, additional or out of
// order fails the case. An empty expected list means that nothing may be added.
TEST_P(Componentes, AreAddedInOrderWithTheirNames) {
    teste::LinhasFalsas linhas({com(linhaValores(), GetParam().alteracoes)});
    linhas.next();
    model::VPrest vPrest;
    preencherValorPrestacao(linhas, vPrest);
    std::vector<Componente> obtidos;
    for (const auto& item : vPrest.Comp) {
        // The text has four decimals though the amount was rounded to cents: a rate of 12.344 is
        // kept as 12.34 and reads "12.3400".
        obtidos.push_back({item.xNome, item.vComp.toString()});
    }
    EXPECT_EQ(obtidos, GetParam().esperados);
}

// The freight type is read in two ways: the exact text "3" drops both rate components, while "03"
// does not match it and gets the tonne name. A blank or unknown type still adds the rate, without
// a name. Rate components appear even at zero, extras only above it: OUTROS at -1 is skipped, and
// SEC_CAT at 2.125, an exact half, becomes 2.12. The extras follow a fixed order, not that of the
// columns given.
INSTANTIATE_TEST_SUITE_P(
    TiposDeFrete, Componentes,
    testing::Values(CasoComponentes{"rate per tonne",
                                    {{"tp_fre_vr", std::string("1")},
                                     {"VR_FRETE", 12.344},
                                     {"FRETE_PESO", 50.0}},
                                    {{"Frete Valor/TN", "12.3400"}, {"Valor do Frete", "50.0000"}}},
                    CasoComponentes{"kg",
                                    {{"tp_fre_vr", std::string("2")}},
                                    {{"Frete Valor/KG", "0.0000"}, {"Valor do Frete", "0.0000"}}},
                    CasoComponentes{"only the exact text 3 drops the rate components",
                                    {{"tp_fre_vr", std::string("3")}, {"VR_FRETE", 10.0}},
                                    {}},
                    CasoComponentes{"03 is a tonne rate",
                                    {{"tp_fre_vr", std::string("03")}},
                                    {{"Frete Valor/TN", "0.0000"}, {"Valor do Frete", "0.0000"}}},
                    CasoComponentes{"m3",
                                    {{"tp_fre_vr", std::string("4")}},
                                    {{"Frete Valor/M3", "0.0000"}, {"Valor do Frete", "0.0000"}}},
                    CasoComponentes{"litre",
                                    {{"tp_fre_vr", std::string("5")}},
                                    {{"Frete Valor/LT", "0.0000"}, {"Valor do Frete", "0.0000"}}},
                    CasoComponentes{"flat",
                                    {{"tp_fre_vr", std::string("6")}},
                                    {{"Frete Valor", "0.0000"}, {"Valor do Frete", "0.0000"}}},
                    CasoComponentes{"empty type gives a nameless rate component",
                                    {{"tp_fre_vr", std::string(" ")}, {"VR_FRETE", 7.5}},
                                    {{"", "7.5000"}, {"Valor do Frete", "0.0000"}}},
                    CasoComponentes{"unknown type",
                                    {{"tp_fre_vr", std::string("9")}},
                                    {{"", "0.0000"}, {"Valor do Frete", "0.0000"}}},
                    CasoComponentes{"extras in their order, only when positive",
                                    {{"tp_fre_vr", std::string("3")},
                                     {"VR_PRESTA", 1000.0},
                                     {"VR_ADIANT", 200.0},
                                     {"DESPACHO", 4.0},
                                     {"OUTROS", -1.0},
                                     {"SEC_CAT", 2.125},
                                     {"PEDAGIO", 1.0}},
                                    {{"Pedagio", "1.0000"},
                                     {"Sec/Cat", "2.1200"},
                                     {"Despacho", "4.0000"},
                                     {"Adiantamento", "200.0000"}}}));

// The bill's CST and the company's regime code go in; the situation that must result from the two
// comes out.
struct CasoICMS {
    const char* cst;
    const char* regime;
    CSTIcms situacao;
};

class GrupoICMS : public testing::TestWithParam<CasoICMS> {};

// Distinct values per column, so a value put in the wrong field shows.
Registro linhaICMS(const char* cst) {
    // Three of the values carry a third decimal, so the same row also shows whether the group
    // rounds to cents.
    return com(linhaValores(), {{"CST_ICMS", std::string(cst)},
                                {"BASE_ICMS", 1000.005},
                                {"ALIQ_ICMS", 12.0},
                                {"VR_ICMS", 120.015},
                                {"REDBC_ICMS", 33.333},
                                {"BC_ICMSST", 500.0},
                                {"ALQBC_ST", 17.0},
                                {"VR_ICMSST", 85.0}});
}

// Regimes 5 and 6 turn any CST tested here into Simples Nacional with indSN 1; under the others
// the CST chooses the group and indSN stays 0. None of these cases may leave a message.
TEST_P(GrupoICMS, CstSelectsItsGroupAndSimplesNacionalOverridesIt) {
    Construcao construcao(linhaICMS(GetParam().cst));
    construcao.empresa.EmpTipoCST = GetParam().regime;
    auto contexto = construcao.contexto();
    model::ICMS icms;
    preencherICMS(contexto, icms);
    EXPECT_EQ(icms.SituTrib, GetParam().situacao);
    const bool simples = GetParam().situacao == CSTIcms::cstICMSSN;
    EXPECT_EQ(icms.ICMSSN.indSN, simples ? 1 : 0);
    EXPECT_EQ(construcao.UltimaMensagem, "");
}

// CST 10 and 45 are accepted here only because the regime is 5. Under regime 1 both abandon the
// construction, as the test of a CST without a group shows.
INSTANTIATE_TEST_SUITE_P(
    Situacoes, GrupoICMS,
    testing::Values(CasoICMS{"00", "1", CSTIcms::cst00}, CasoICMS{"20", "1", CSTIcms::cst20},
                    CasoICMS{"40", "1", CSTIcms::cst40}, CasoICMS{"41", "", CSTIcms::cst41},
                    CasoICMS{"51", "1", CSTIcms::cst51}, CasoICMS{"60", "1", CSTIcms::cst60},
                    CasoICMS{"90", "3", CSTIcms::cst90}, CasoICMS{"10", "5", CSTIcms::cstICMSSN},
                    CasoICMS{"20", "6", CSTIcms::cstICMSSN},
                    CasoICMS{"00", "5", CSTIcms::cstICMSSN},
                    CasoICMS{"45", "5", CSTIcms::cstICMSSN}));

TEST(GrupoICMS, ValuesGoToTheSelectedGroupRounded) {
    Construcao c20(linhaICMS("20"));
    auto contexto = c20.contexto();
    model::ICMS icms;
    preencherICMS(contexto, icms);
    EXPECT_EQ(icms.ICMS20.CST, CSTIcms::cst20);
    EXPECT_EQ(icms.ICMS20.pRedBC, reais("33.33"));
    EXPECT_EQ(icms.ICMS20.vBC, reais("1000.00"));  // 1000.005 is held below the half
    EXPECT_EQ(icms.ICMS20.pICMS, reais("12.00"));
    EXPECT_EQ(icms.ICMS20.vICMS, reais("120.02"));
    // Only the group chosen by the CST receives values; the others keep their defaults.
    EXPECT_EQ(icms.ICMS00.vBC, Currency());

    // CST 60 takes its amounts from the tax substitution columns, 500, 17 and 85, and not from the
    // base, rate and value that CST 20 uses.
    Construcao c60(linhaICMS("60"));
    auto contexto60 = c60.contexto();
    model::ICMS icms60;
    preencherICMS(contexto60, icms60);
    EXPECT_EQ(icms60.ICMS60.vBCSTRet, reais("500"));
    EXPECT_EQ(icms60.ICMS60.pICMSSTRet, reais("17"));
    EXPECT_EQ(icms60.ICMS60.vICMSSTRet, reais("85"));

    // Under Simples Nacional the group of the CST is still filled: only the situation changes, and
    // that is what selects the group to be written.
    Construcao simples(linhaICMS("90"));
    simples.empresa.EmpTipoCST = "6";
    auto contextoSimples = simples.contexto();
    model::ICMS icmsSimples;
    preencherICMS(contextoSimples, icmsSimples);
    EXPECT_EQ(icmsSimples.SituTrib, CSTIcms::cstICMSSN);
    EXPECT_EQ(icmsSimples.ICMS90.CST, CSTIcms::cst90);  // kept, though not written
    EXPECT_EQ(icmsSimples.ICMS90.vICMS, reais("120.02"));
}

// A CST of blanks is treated like an empty one. The user's warning goes to UltimaMensagem and the
// exception stops the construction, so the caller needs both. The 41 spaces before the title are
// part of the expected text.
TEST(GrupoICMS, BlankCstAbandonsWithTheWarning) {
    for (const char* cst : {"", "  "}) {
        Construcao construcao(linhaICMS(cst));
        auto contexto = construcao.contexto();
        model::ICMS icms;
        EXPECT_THROW(preencherICMS(contexto, icms), AbandonoConstrucao);
        EXPECT_EQ(construcao.UltimaMensagem,
                  std::string(41, ' ') +
                      "A V I S O\r\n\r\n Favor informar o CST do Conhecimento de Transporte na "
                      "aba F2!\r\n\r\n");
    }
}

TEST(GrupoICMS, CstWithoutAGroupAbandonsNamingTheCst) {
    // These are numbers, so they pass the conversion, but no ICMS group exists for them.
    for (const char* cst : {"10", "30", "70", "45"}) {
        Construcao construcao(linhaICMS(cst));
        // The regime must not be 5 or 6, which would accept the same CST as Simples Nacional and
        // never reach the abandonment.
        construcao.empresa.EmpTipoCST = "1";
        auto contexto = construcao.contexto();
        model::ICMS icms;
        EXPECT_THROW(preencherICMS(contexto, icms), AbandonoConstrucao) << cst;
        EXPECT_EQ(construcao.UltimaMensagem,
                  std::string(41, ' ') + "A V I S O\r\n\r\n O CST " + cst +
                      " do Conhecimento de Transporte não tem grupo de ICMS no CT-e (use 00, 20, "
                      "40, 41, 51, 60 ou 90). Favor corrigir o CST na aba F2!\r\n\r\n");
        // The abandonment must not leave the values in the group of CST 00 as a fallback.
        EXPECT_EQ(icms.ICMS00.vBC, Currency()) << cst;
    }
}

// The same CST 60 that preencherICMS accepts has no group in a CT-e OS, so preencherICMSOS
// abandons, and its list of usable codes leaves 60 out.
TEST(GrupoICMS, CteOsHasNoGroupForCst60) {
    Construcao construcao(linhaICMS("60"));
    construcao.empresa.EmpTipoCST = "1";
    auto contexto = construcao.contexto();
    model::ICMS icms;
    EXPECT_THROW(preencherICMSOS(contexto, icms), AbandonoConstrucao);
    EXPECT_EQ(construcao.UltimaMensagem,
              std::string(41, ' ') +
                  "A V I S O\r\n\r\n O CST 60 do Conhecimento de Transporte não tem grupo de ICMS "
                  "no CT-e OS (use 00, 20, 40, 41, 51 ou 90). Favor corrigir o CST na aba "
                  "F2!\r\n\r\n");

    // CST 90 shows that the CT-e OS refuses 60 in particular and still fills the groups it does
    // have.
    Construcao noventa(linhaICMS("90"));
    auto contexto90 = noventa.contexto();
    model::ICMS icms90;
    preencherICMSOS(contexto90, icms90);
    EXPECT_EQ(icms90.SituTrib, model::CSTIcms::cst90);
    EXPECT_EQ(noventa.UltimaMensagem, "");
}

TEST(GrupoICMS, CstThatIsNotANumberIsAnErrorNamingTheColumn) {
    Construcao construcao(linhaICMS("2A"));
    auto contexto = construcao.contexto();
    model::ICMS icms;
    // Bad data must surface as an error, not as an abandonment. The handler for AbandonoConstrucao
    // comes first so that a broader one cannot take it for the expected error. FAIL leaves the
    // test at once, so the check after the handlers runs only when the right error was caught.
    try {
        preencherICMS(contexto, icms);
        FAIL() << "accepted";
    } catch (const AbandonoConstrucao&) {
        FAIL() << "abandoned instead of failing";
    } catch (const std::exception& erro) {
        // The message has to name the column, so that the bad value can be found in the data.
        EXPECT_NE(std::string(erro.what()).find("CST_ICMS"), std::string::npos);
    }
    // No warning is left for the user, which also tells this error apart from an abandonment.
    EXPECT_EQ(construcao.UltimaMensagem, "");
}

// The whole step under a locale whose decimal point is '.', to show that texts do not follow it.
class ValoresEImpostos : public testing::Test {
  protected:
    // The locale belongs to the whole process, so it is set again before each test instead of
    // relying on what an earlier one left. Under "C" a number formatted by the C library would
    // read 60.50, and the texts below expect 60,50.
    void SetUp() override { std::setlocale(LC_ALL, "C"); }
};

// The text states the gap between the two rates, 18 and 12, as 6,00%, followed by the recipient's,
// the sender's and the fund's amounts.
TEST_F(ValoresEImpostos, FinalConsumerSharingKeepsFourDecimalsAndWritesTheDifferential) {
    Construcao construcao(com(linhaValores(), {{"CONS_FIN", std::string("S")},
                                               {"BCUFDEST", 1000.1234},
                                               {"PFCPUFDEST", 2.0},
                                               {"AICMSUFDES", 12.0},
                                               {"AICMSINTER", 18.0},
                                               {"PICMSIPART", 100.0},
                                               {"VFCPUFDEST", 20.005},
                                               {"ICMSUFDEST", 60.5},
                                               {"ICMSUFREME", 0.0}}));
    auto contexto = construcao.contexto();
    preencherValoresEImpostos(contexto, construcao.cte);
    const auto& partilha = construcao.cte.imp.ICMSUFFim;
    // The sharing fields keep four decimals, unlike the totals and the ICMS group, which are
    // rounded to cents.
    EXPECT_EQ(partilha.vBCUFFim, reais("1000.1234"));
    EXPECT_EQ(partilha.pFCPUFFim, reais("2"));
    EXPECT_EQ(partilha.pICMSUFFim, reais("12"));
    EXPECT_EQ(partilha.pICMSInter, reais("18"));
    EXPECT_EQ(partilha.pICMSInterPart, reais("100"));
    EXPECT_EQ(partilha.vFCPUFFim, reais("20.005"));
    EXPECT_EQ(partilha.vICMSUFFim, reais("60.5"));
    EXPECT_EQ(partilha.vICMSUFIni, reais("0"));
    // Amounts are rounded to cents only in the text: the fund's 20.005, kept whole in its field
    // above, reads 20,01 here.
    EXPECT_EQ(construcao.cte.imp.infAdFisco,
              "Diferencial de alíquota ( 6,00% ): Valor ICMS Destinatário R$ 60,50 - Valor ICMS "
              "Remetente R$ 0,00 - Adicional de alíquota - Fundo de Erradicação da Miséria: R$ "
              "20,01");
}

// BCUFDEST stays at zero from the base row. The amounts are still copied to the group, but the
// text depends on the base, so an amount of 60 alone does not produce it.
TEST_F(ValoresEImpostos, SharingWithoutBaseHasNoText) {
    Construcao construcao(
        com(linhaValores(), {{"CONS_FIN", std::string("S")}, {"ICMSUFDEST", 60.0}}));
    auto contexto = construcao.contexto();
    preencherValoresEImpostos(contexto, construcao.cte);
    EXPECT_EQ(construcao.cte.imp.ICMSUFFim.vICMSUFFim, reais("60"));
    EXPECT_EQ(construcao.cte.imp.infAdFisco, "");
}

// The row asks for sharing and has a base, as on DBF, but with Firebird neither the group nor the
// text is filled.
TEST_F(ValoresEImpostos, FirebirdFillsNoSharing) {
    Construcao construcao(
        com(linhaValores(), {{"CONS_FIN", std::string("S")}, {"BCUFDEST", 100.0}}),
        db::Banco::Firebird);
    auto contexto = construcao.contexto();
    preencherValoresEImpostos(contexto, construcao.cte);
    EXPECT_EQ(construcao.cte.imp.ICMSUFFim.vBCUFFim, Currency());
    EXPECT_EQ(construcao.cte.imp.infAdFisco, "");
}

TEST_F(ValoresEImpostos, TransparencyFieldFollowsTheOthersInBrazilianFormat) {
    struct Caso {
        double prestacao, aliquota;
        const char* vTotTrib;
        const char* texto;  // empty: no field
    };
    // The total is the value of the service times the rate: 1234.56 at 7.03% is 86.789568, rounded
    // to 86.79. The text shows both numbers with a decimal comma. A rate of zero leaves the total
    // at zero and adds no field.
    const Caso casos[] = {
        {100, 12.5, "12.50",
         "O valor aproximado de tributos incidentes sobre o preço deste servico e de R$ 12,50 "
         "(12,50%) Fonte: IBPT"},
        {1234.56, 7.03, "86.79",
         "O valor aproximado de tributos incidentes sobre o preço deste servico e de R$ 86,79 "
         "(7,03%) Fonte: IBPT"},
        {100, 0, "0.00", ""},
    };
    for (const auto& caso : casos) {
        Construcao construcao(com(linhaValores(), {{"VR_PRESTA", caso.prestacao}}));
        construcao.empresa.AliquotaIBPT = caso.aliquota;
        // A field already in the list, to show that the new one is appended after it and does not
        // replace it.
        construcao.cte.compl_.ObsCont.Add().xCampo = "NOMEMOTORISTA";
        auto contexto = construcao.contexto();
        preencherValoresEImpostos(contexto, construcao.cte);
        EXPECT_EQ(construcao.cte.imp.vTotTrib, reais(caso.vTotTrib));
        const auto& campos = construcao.cte.compl_.ObsCont;
        // An assertion and not an expectation, because the elements are read by index right after.
        ASSERT_EQ(campos.Count(), std::string(caso.texto).empty() ? 1u : 2u);
        EXPECT_EQ(campos[0].xCampo, "NOMEMOTORISTA");
        if (campos.Count() == 2) {
            EXPECT_EQ(campos[1].xCampo, "Lei da Transparencia");
            EXPECT_EQ(campos[1].xTexto, caso.texto);
        }
    }
}

// Here the driver's field, present before the call, is gone afterwards: with Firebird the
// transparency field replaces the list that DBF only appends to.
TEST_F(ValoresEImpostos, FirebirdTransparencyFieldIsTheOnlyOne) {
    Construcao construcao(com(linhaValores(), {{"VR_PRESTA", 100.0}}), db::Banco::Firebird);
    construcao.empresa.AliquotaIBPT = 10;
    construcao.cte.compl_.ObsCont.Add().xCampo = "NOMEMOTORISTA";
    auto contexto = construcao.contexto();
    preencherValoresEImpostos(contexto, construcao.cte);
    ASSERT_EQ(construcao.cte.compl_.ObsCont.Count(), 1u);
    EXPECT_EQ(construcao.cte.compl_.ObsCont[0].xCampo, "Lei da Transparencia");
}

TEST_F(ValoresEImpostos, BlankCstStopsAfterTheValueOfTheService) {
    // Everything the later steps need is given, final consumer, base and a tax rate, so their
    // empty results can only come from the stop at the CST.
    Construcao construcao(com(linhaValores(), {{"CST_ICMS", std::string("")},
                                               {"VR_PRESTA", 100.0},
                                               {"CONS_FIN", std::string("S")},
                                               {"BCUFDEST", 100.0}}));
    construcao.empresa.AliquotaIBPT = 10;
    auto contexto = construcao.contexto();
    EXPECT_THROW(preencherValoresEImpostos(contexto, construcao.cte), AbandonoConstrucao);
    // The service value is filled before the ICMS and survives the abandonment; the sharing and
    // the total of taxes come after it and keep their defaults. Moving either of them ahead of the
    // ICMS would break the two checks below.
    EXPECT_EQ(construcao.cte.vPrest.vTPrest, reais("100"));
    EXPECT_EQ(construcao.cte.imp.ICMSUFFim.vBCUFFim, Currency());
    EXPECT_EQ(construcao.cte.imp.vTotTrib, Currency());
}

}  // namespace
}  // namespace cte::builders
