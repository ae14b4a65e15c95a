// Layout 4.00 of a built CT-e: the regime from the company's code and the IBS/CBS on its value.
#include "cte/builders/leiaute_cte.h"

#include <gtest/gtest.h>

namespace cte::builders {
namespace {

// Only for literals known to be valid amounts: the parse result is dereferenced without asking
// whether there is one.
model::Currency reais(const char* texto) {
    return *model::Currency::parse(texto);
}

TEST(LeiauteCTe, RegimeEIBSCBSPelaEmpresa) {
    struct Caso {
        const char* regime;  // TP_EMPRESA
        int CRT;
        bool grupo;
    };
    // Codes 3 and 1 and an empty code give CRT 3 with the IBS/CBS group; 5 and 6 give CRT 1
    // without it. The blank in " 6" shows that padding does not change the regime.
    for (const Caso caso : {Caso{"3", 3, true}, Caso{"1", 3, true}, Caso{"", 3, true},
                            Caso{"5", 1, false}, Caso{" 6", 1, false}}) {
        SCOPED_TRACE(caso.regime);
        DadosEmpresa empresa;
        empresa.EmpTipoCST = caso.regime;
        model::CTe cte;
        cte.vPrest.vTPrest = reais("1850.00");
        aplicarLeiaute400({}, empresa, cte);
        EXPECT_EQ(cte.infCTe.versao, 4.00);
        EXPECT_EQ(cte.emit.CRT, caso.CRT);
        EXPECT_EQ(cte.imp.IBSCBS.CST.empty(), !caso.grupo);
        // The document total is tied to the group: 1850.00 when it is written, a default Currency
        // when it is not.
        EXPECT_EQ(cte.imp.vTotDFe, caso.grupo ? cte.vPrest.vTPrest : model::Currency());
    }
}

// 2026: informed on the value of the service, not added to the document's total.
TEST(LeiauteCTe, ValoresArredondadosAoCentavo) {
    struct Caso {
        const char* vTPrest;
        const char* pIBSMun;
        const char* vIBSUF;
        const char* vIBSMun;
        const char* vCBS;
    };
    // With 1850.00 the expected amounts are 0.1% (1.85) and 0.9% (16.65). The fifth row adds a
    // municipal rate of 0.05%, so 1000.00 gives 0.50. The last row shows large values rounding up
    // without overflow: 99999999.99999999 becomes 100000000.00.
    const Caso casos[] = {
        {"1850.00", "0", "1.85", "0.00", "16.65"},
        {"100.05", "0", "0.10", "0.00", "0.90"},  // 0.10005 and 0.900450
        {"0.50", "0", "0.00", "0.00", "0.00"},    // 0.0005 and 0.0045
        {"55.55", "0", "0.06", "0.00", "0.50"},   // 0.05555 and 0.49995
        {"1000.00", "0.0500", "1.00", "0.50", "9.00"},
        {"99999999999.99", "0", "100000000.00", "0.00", "900000000.00"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.vTPrest);
        TributacaoIBSCBS tributacao;
        tributacao.pIBSMun = reais(caso.pIBSMun);
        DadosEmpresa empresa;
        empresa.EmpTipoCST = "3";
        model::CTe cte;
        cte.vPrest.vTPrest = reais(caso.vTPrest);
        aplicarLeiaute400(tributacao, empresa, cte);
        const model::IBSCBS& grupo = cte.imp.IBSCBS;
        EXPECT_EQ(grupo.vBC, cte.vPrest.vTPrest);
        EXPECT_EQ(grupo.vIBSUF, reais(caso.vIBSUF));
        EXPECT_EQ(grupo.vIBSMun, reais(caso.vIBSMun));
        // vIBS must equal the sum of the two shares as already rounded, 1.00 + 0.50 = 1.50 in the
        // fifth row, so that the written parts add up.
        model::Currency soma = grupo.vIBSUF;
        soma += grupo.vIBSMun;
        EXPECT_EQ(grupo.vIBS, soma);
        EXPECT_EQ(grupo.vCBS, reais(caso.vCBS));
        EXPECT_EQ(cte.imp.vTotDFe, cte.vPrest.vTPrest);
    }
}

}  // namespace
}  // namespace cte::builders
