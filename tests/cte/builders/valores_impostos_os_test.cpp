// Values and taxes of a CT-e OS: retentions off the amount due, blank CST abandons.
#include "cte/builders/valores_impostos_os.h"

#include "linha_conhecimento.h"

#include <gtest/gtest.h>

#include <string>

namespace cte::builders {
namespace {

using model::Currency;
using teste::com;
using teste::Construcao;
using teste::Registro;
using teste::texto;

// The parsed result is dereferenced without a check, so pass only well-formed amounts with a
// decimal point.
Currency reais(const char* valor) {
    return *Currency::parse(valor);
}

// A CT-e OS of CST 00 without retentions, sharing or extras.
Registro linhaOS() {
    Registro linha{{"CST_ICMS", texto("00")}, {"CONS_FIN", texto("N")}};
    // Numeric columns start as the double 0.0, while CST_ICMS and CONS_FIN hold text. A test then
    // overrides just the columns it is about, and what it leaves out adds nothing to the sums or
    // texts.
    for (const char* coluna :
         {"VR_PRESTA", "VR_ADIANT", "BASE_ICMS", "ALIQ_ICMS", "VR_ICMS", "BCUFDEST", "PFCPUFDEST",
          "AICMSUFDES", "AICMSINTER", "PICMSIPART", "VFCPUFDEST", "ICMSUFDEST", "ICMSUFREME",
          "R_VINSS", "R_VPIS", "R_VCOFINS", "R_VIR", "R_VCSLL"}) {
        linha[coluna] = 0.0;
    }
    return linha;
}

TEST(ValoresImpostosOS, RetentionsLeaveTheAmountReceivableAndGoToTheirGroup) {
    Construcao construcao(com(linhaOS(), {{"VR_PRESTA", 1000.0},
                                          {"VR_ADIANT", 100.0},
                                          {"R_VINSS", 110.0},
                                          {"R_VPIS", 6.5},
                                          {"R_VCOFINS", 30.0},
                                          {"R_VIR", 15.0},
                                          {"R_VCSLL", 10.125}}));
    construcao.empresa.AliquotaIBPT = 10;
    auto contexto = construcao.contexto();
    preencherValoresEImpostosOS(contexto, construcao.cte);
    const auto& cte = construcao.cte;
    EXPECT_EQ(cte.vPrest.vTPrest, reais("1000"));
    // The advance and the five retentions both come off: 1000 - 100 - (110 + 6.5 + 30 + 15 +
    // 10.125) = 728.375.
    EXPECT_EQ(cte.vPrest.vRec, reais("728.38"));  // 728.375 exactly: to the even cent
    EXPECT_EQ(cte.vPrest.Comp.Count(), 0u);
    EXPECT_EQ(cte.imp.infTribFed.vINSS, reais("110"));
    EXPECT_EQ(cte.imp.infTribFed.vPIS, reais("6.5"));
    EXPECT_EQ(cte.imp.infTribFed.vCOFINS, reais("30"));
    EXPECT_EQ(cte.imp.infTribFed.vIR, reais("15"));
    // The same 10.125 ends in two ways: the field takes the even cent, 10.12, while the text below
    // rounds the half up to 10,13. The two roundings are separate, so unifying them would break
    // one of these expectations.
    EXPECT_EQ(cte.imp.infTribFed.vCSLL, reais("10.12"));
    EXPECT_EQ(cte.imp.infAdFisco,
              "INSS Retido: 110,00 - PIS Retido: 6,50 - COFINS Retido: 30,00 - Imposto de Renda "
              "Retido: 15,00 - CSLL Retido: 10,13");
    // The 10% applies to the full 1000 of the service, not to the 728.38 left after the
    // deductions.
    EXPECT_EQ(cte.imp.vTotTrib, reais("100"));
    ASSERT_EQ(cte.compl_.ObsCont.Count(), 1u);
    EXPECT_EQ(cte.compl_.ObsCont[0].xCampo, "Lei da Transparencia");
}

TEST(ValoresImpostosOS, RetentionPiecesKeepTheirSeparators) {
    struct Caso {
        Registro alteracoes;
        const char* texto;
    };
    // The pieces are joined without tidying. PIS alone keeps its leading " - ", and a negative
    // INSS is skipped just like a zero one. In the last case the differential is 18 - 12 = 6,00%,
    // and the INSS piece, which has no separator of its own, follows the 0,00 directly.
    const Caso casos[] = {
        {{{"R_VPIS", 1.65}}, " - PIS Retido: 1,65"},
        {{}, ""},
        {{{"R_VINSS", -5.0}, {"R_VCSLL", 2.0}}, " - CSLL Retido: 2,00"},
        {{{"CONS_FIN", texto("S")},
          {"BCUFDEST", 100.0},
          {"AICMSUFDES", 18.0},
          {"AICMSINTER", 12.0},
          {"R_VINSS", 3.0}},
         "Diferencial de alíquota ( 6,00% ): Valor ICMS Destinatário R$ 0,00 - Valor ICMS "
         "Remetente R$ 0,00 - Adicional de alíquota - Fundo de Erradicação da Miséria: R$ "
         "0,00INSS Retido: 3,00"},
    };
    for (const auto& caso : casos) {
        Construcao construcao(com(linhaOS(), caso.alteracoes));
        auto contexto = construcao.contexto();
        preencherValoresEImpostosOS(contexto, construcao.cte);
        EXPECT_EQ(construcao.cte.imp.infAdFisco, caso.texto);
    }
}

TEST(ValoresImpostosOS, BlankCstAbandonsAfterTheValueOfTheService) {
    Construcao construcao(com(linhaOS(), {{"CST_ICMS", texto("")}, {"VR_PRESTA", 50.0}}));
    auto contexto = construcao.contexto();
    // The abandonment leaves a partly filled document behind: the service value was written before
    // the CST was looked at, so it is still 50 after the throw.
    EXPECT_THROW(preencherValoresEImpostosOS(contexto, construcao.cte), AbandonoConstrucao);
    EXPECT_EQ(construcao.cte.vPrest.vTPrest, reais("50"));
}

}  // namespace
}  // namespace cte::builders
