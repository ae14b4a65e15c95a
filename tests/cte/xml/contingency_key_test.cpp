// The paper contingency key: built from the taker, values and date of the CT-e.
#include "cte/xml/contingency_key.h"

#include <gtest/gtest.h>

namespace {

using cte::xml::DadosChaveContingencia;
using cte::xml::GerarChaveContingencia;

// Builds 23:00 on day d of December 2026. Of this date the expected keys show just the day, as the
// two digits before the last: dia(9) ends a key in 09 and then the check digit.
platform::TDateTime dia(int d) {
    return platform::encodeDateTime({.year = 2026, .month = 12, .day = d, .hour = 23});
}

TEST(GerarChaveContingencia, TabelaDeChaves) {
    // The first key splits as 35 0 11222333000181 00000000123456 1 2 14 1: state, form of
    // emission, document, cents, ICMS flag, other-state ICMS flag (1 yes, 2 no), day and check
    // digit. The foreign keys sum to 93 with weights 2 to 9 from the right; 93 mod 11 is 5, so
    // they end in 6.
    struct Caso {
        const char* descricao;
        DadosChaveContingencia dados;
        const char* chave;
    };
    const Caso casos[] = {
        {"normal, com ICMS",
         {3550308, "SP", "11.222.333/0001-81", 1, 123456, true, false, dia(14)},
         "350112223330001810000000012345612141"},
        {"tomador estrangeiro em FS-DA",
         {9999999, "EX", "12345678000199", 5, 0, false, false, dia(1)},
         "995000000000000000000000000000022016"},
        {"tomador estrangeiro com sigla em minúsculas e brancos",
         {9999999, "ex ", "", 5, 0, false, false, dia(1)},
         "995000000000000000000000000000022016"},
        {"CPF em contingência, ICMS de outra UF",
         {4314902, "RS", "111.444.777-35", 2, 99, false, true, dia(31)},
         "432000111444777350000000000009921315"},
        {"DPEC conta como contingência",
         {3304557, "RJ", "11222333000181", 4, 1000000, true, true, dia(9)},
         "332112223330001810000000100000011091"},
    };
    for (const auto& caso : casos) {
        const std::string chave = GerarChaveContingencia(caso.dados);
        EXPECT_EQ(chave, caso.chave) << caso.descricao;
        EXPECT_EQ(chave.size(), 36u) << caso.descricao;
    }
}

TEST(GerarChaveContingencia, FormaDeEmissaoNaTerceiraPosicao) {
    struct Caso {
        int tpEmis;
        char forma;
    };
    // Types 2 and 4 share the digit 2, type 5 keeps its own, and the rest give 0.
    const Caso casos[] = {{1, '0'}, {2, '2'}, {3, '0'}, {4, '2'}, {5, '5'},
                          {6, '0'}, {7, '0'}, {8, '0'}, {9, '0'}};
    for (const auto& caso : casos) {
        DadosChaveContingencia dados{3550308, "SP",  "11222333000181", caso.tpEmis, 100, false,
                                     false,   dia(5)};
        // Index 2 is the character right after the two state digits.
        EXPECT_EQ(GerarChaveContingencia(dados)[2], caso.forma) << caso.tpEmis;
    }
}

}  // namespace

namespace {

// The taker each kind of CT-e names, with the values of the document.
TEST(DadosChaveContingenciaDoCTe, TomadorValoresEData) {
    using cte::model::Tomador;
    // Model 67 must win over both other sources: its row also says tmRemetente and has toma4
    // filled in, yet expects TOM.
    struct Caso {
        const char* descricao;
        int modelo;
        Tomador toma03;
        bool quartoTomador;
        const char* documento;
        int cMun;
    };
    const Caso casos[] = {
        {"remetente", 57, Tomador::tmRemetente, false, "REM", 1},
        {"expedidor", 57, Tomador::tmExpedidor, false, "EXP", 2},
        {"recebedor", 57, Tomador::tmRecebedor, false, "REC", 3},
        {"destinatário", 57, Tomador::tmDestinatario, false, "DES", 4},
        {"outro tomador", 57, Tomador::tmOutros, true, "OUT", 5},
        {"CT-e OS", 67, Tomador::tmRemetente, true, "TOM", 6},
    };
    for (const Caso& caso : casos) {
        cte::model::CTe cte;
        cte.ide.modelo = caso.modelo;
        cte.ide.toma03.Toma = caso.toma03;
        cte.ide.tpEmis = cte::model::TipoEmissao::teFSDA;
        cte.ide.dhEmi = dia(11);
        cte.rem.CNPJCPF = "REM";
        cte.exped.CNPJCPF = "EXP";
        cte.receb.CNPJCPF = "REC";
        cte.dest.CNPJCPF = "DES";
        // Each party gets a different city code, so a document taken from one party and an address
        // from another would show up.
        cte.rem.enderReme.cMun = 1;
        cte.exped.enderExped.cMun = 2;
        cte.receb.enderReceb.cMun = 3;
        cte.dest.enderDest.cMun = 4;
        cte.ide.toma4.enderToma.cMun = 5;
        cte.toma.enderToma.cMun = 6;
        // Set on the model 67 taker alone; the other rows therefore expect an empty UF.
        cte.toma.enderToma.UF = "EX";
        cte.toma.CNPJCPF = "TOM";
        if (caso.quartoTomador) {
            cte.ide.toma4.CNPJCPF = "OUT";
        }
        // The amount is 123456.5 cents and must become 123457. Rounding half to even would give
        // 123456, so the value tells the two rules apart.
        cte.vPrest.vTPrest = *cte::model::Currency::parse("1234.5650");
        // One cent of ICMS is enough to turn possuiICMS on, while the other-state flag stays off.
        cte.imp.ICMS.ICMS00.vICMS = *cte::model::Currency::parse("0.01");

        const DadosChaveContingencia dados = cte::xml::DadosChaveContingenciaDoCTe(cte);
        EXPECT_EQ(dados.CNPJCPFTomador, caso.documento) << caso.descricao;
        EXPECT_EQ(dados.cMunTomador, caso.cMun) << caso.descricao;
        EXPECT_EQ(dados.UFTomador, caso.modelo == 67 ? "EX" : "") << caso.descricao;
        EXPECT_EQ(dados.tpEmis, 5) << caso.descricao;
        EXPECT_EQ(dados.vTPrestCentavos, 123457) << caso.descricao;
        EXPECT_TRUE(dados.possuiICMS) << caso.descricao;
        EXPECT_FALSE(dados.possuiICMSOutraUF) << caso.descricao;
        EXPECT_EQ(dados.dhEmi, dia(11)) << caso.descricao;
    }
}

}  // namespace
