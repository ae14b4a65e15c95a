// The billing group: invoice, one instalment per row, instalment list in observations.
#include "cte/builders/cobranca.h"

#include "linha_conhecimento.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cte::builders {
namespace {

using model::Currency;
using teste::Construcao;
using teste::linhaConhecimento;
using teste::Registro;
using teste::texto;

// The invoice columns are the same in each row, so a test may take the invoice from the first one;
// number, due date and value are what tell the instalments apart.
Registro parcela(const char* numero, db::Date vencimento, double valor) {
    return {{"NUMERO_NF", texto("000101")}, {"VR_NOTAFIS", 1500.5}, {"VR_DESC", 0.25},
            {"NUMFAT", texto(numero)},      {"VENCTO", vencimento}, {"VALOR", valor}};
}

// NFFAT row with the pairs given (a table may have fewer than twenty).
Registro notaFatura(const std::vector<std::pair<db::Value, double>>& pares) {
    Registro linha{{"NOTAFISCAL", texto("000101")}, {"SERIE", texto("001")}};
    // Columns count from 1: pares[0] becomes VENCTO1 and VALOR1, pares[1] becomes VENCTO2 and
    // VALOR2. Pairs not given leave their columns out of the row altogether, not null.
    for (std::size_t i = 0; i < pares.size(); ++i) {
        linha["VENCTO" + std::to_string(i + 1)] = pares[i].first;
        linha["VALOR" + std::to_string(i + 1)] = pares[i].second;
    }
    return linha;
}

// Holds one bill with its SIFATURA rows and runs the billing step on it. A test changes construcao
// first and calls preencher() afterwards, because the context is taken from construcao inside that
// call.
struct Cobranca {
    explicit Cobranca(std::vector<Registro> parcelas, db::Banco banco = db::Banco::Dbf)
        : construcao(linhaConhecimento(), banco) {
        construcao.banco.tabelas["SIFATURA"] = std::move(parcelas);
        // "S" asks for the instalment list in the observations; the list test overrides it with
        // "N" to see the text left out.
        construcao.OBS_CPG = "S";
    }
    void preencher() {
        auto contexto = construcao.contexto();
        preencherCobranca(contexto, construcao.cte);
    }
    Construcao construcao;
};

TEST(Cobranca, InvoiceFromTheFirstRowAndOneInstalmentPerRow) {
    Cobranca caso(
        {parcela("101/1", {2027, 1, 10}, 750.125), parcela("101/2", {2027, 2, 10}, 750.125)});
    caso.preencher();
    const auto& cobr = caso.construcao.cte.infCTeNorm.cobr;
    EXPECT_EQ(cobr.fat.nFat, "000101");
    EXPECT_EQ(cobr.fat.vOrig, *Currency::parse("1500.5"));
    EXPECT_EQ(cobr.fat.vDesc, *Currency::parse("0.25"));
    // The net value is worked out, not read: 1500.5 less the discount of 0.25 gives 1500.25.
    EXPECT_EQ(cobr.fat.vLiq, *Currency::parse("1500.25"));
    // ASSERT ends the test here if the count is wrong, so that dup[1] is not read out of range
    // below.
    ASSERT_EQ(cobr.dup.Count(), 2u);
    EXPECT_EQ(cobr.dup[1].nDup, "101/2");
    EXPECT_EQ(cobr.dup[1].dVenc, platform::encodeDateTime({.year = 2027, .month = 2, .day = 10}));
    EXPECT_EQ(cobr.dup[1].vDup, *Currency::parse("750.125"));  // not rounded
    const auto consultas = caso.construcao.banco.consultasDe("SIFATURA");
    // One query must serve both the invoice and its instalments. Its series is bound as "1", while
    // the NFFAT query in a later test binds "001".
    ASSERT_EQ(consultas.size(), 1u);
    EXPECT_EQ(consultas[0].parametros, (std::vector<db::Value>{texto("000101"), texto("1")}));
}

TEST(Cobranca, InstalmentListInTheObservations) {
    struct Caso {
        const char* observacao;
        const char* obsCpg;
        db::Banco banco;
        const char* esperada;
    };
    // The number loses its padding ("101/1   " gives "101/1"), the year has two digits, and
    // 1234.565 is written as 1.234,57. The " - " stands between instalments and not after the
    // last.
    const std::string lista =
        "Fatura/Duplicata:  No: 101/1, Venc: 10/01/27, Valor: 1.234,57 - No: 101/2, Venc: "
        "10/02/27, Valor: 0,50";
    // esperada is what must precede the list: nothing for empty observations, the old text plus a
    // CR otherwise. A null pointer means no list at all, with the observations unchanged.
    const Caso casos[] = {
        {"", "S", db::Banco::Dbf, ""},
        {"OBS LIVRE ", "S", db::Banco::Dbf, "OBS LIVRE \r"},
        {"OBS LIVRE ", "N", db::Banco::Dbf, nullptr},
        {"", "S", db::Banco::Firebird, nullptr},  // Firebird keeps no instalment text
    };
    for (const auto& c : casos) {
        Cobranca caso(
            {parcela("101/1   ", {2027, 1, 10}, 1234.565), parcela("101/2", {2027, 2, 10}, 0.5)},
            c.banco);
        caso.construcao.OBS_CPG = c.obsCpg;
        caso.construcao.cte.compl_.xObs = c.observacao;
        caso.preencher();
        const std::string esperada =
            c.esperada ? std::string(c.esperada) + lista : std::string(c.observacao);
        EXPECT_EQ(caso.construcao.cte.compl_.xObs, esperada)
            << c.observacao << c.obsCpg << (c.banco == db::Banco::Dbf ? "DBF" : "Firebird");
        // The switch and the back-end affect just the text; both instalments reach the dup group
        // in every case.
        EXPECT_EQ(caso.construcao.cte.infCTeNorm.cobr.dup.Count(), 2u);
    }
}

TEST(Cobranca, WithoutInstalmentsTheInvoiceDueDatesAreWritten) {
    Cobranca caso({});
    caso.construcao.cte.compl_.xObs = "OBS";
    // The four pairs cover each mix of date and value. A date writes "Vencto: ... - " and a
    // non-zero value writes " Valor: ... / ", each without regard to the other. So the second pair
    // adds nothing, and the date of the third is followed directly by the 99,50 of the fourth.
    caso.construcao.banco.tabelas["NFFAT"] = {notaFatura({{db::Date{2027, 1, 5}, 1234567.891},
                                                          {db::Value(), 0.0},
                                                          {db::Date{2027, 3, 5}, 0.0},
                                                          {db::Value(), 99.5}})};
    caso.preencher();
    // Of the two CRs, the first separates the text from observations already there and the second
    // opens the text itself. Here the year has four digits, unlike in the instalment list.
    EXPECT_EQ(caso.construcao.cte.compl_.xObs,
              "OBS\r\rVencimentos/Valores: Vencto: 05/01/2027 -  Valor: 1.234.567,89 / Vencto: "
              "05/03/2027 -  Valor: 99,50 / ");
    const auto consultas = caso.construcao.banco.consultasDe("NFFAT");
    ASSERT_EQ(consultas.size(), 1u);
    EXPECT_EQ(consultas[0].parametros, (std::vector<db::Value>{texto("000101"), texto("001")}));
    // The NFFAT row feeds the observations only; without SIFATURA rows the invoice group stays
    // empty.
    EXPECT_EQ(caso.construcao.cte.infCTeNorm.cobr.fat.nFat, "");
}

TEST(Cobranca, InvoiceTextIsDroppedWhenItCannotBeRead) {
    struct Caso {
        const char* descricao;
        bool linhaNFFAT;
        bool falha;
        const char* observacao;
        const char* esperada;
    };
    // With a value of 0.0 the third case ends right after the date, with neither "Valor" nor the
    // closing slash. Its single CR is the text's own.
    const Caso casos[] = {
        {"no row", false, false, "OBS", "OBS"},
        {"reading fails", true, true, "OBS", "OBS"},
        {"empty observations get no leading CR", true, false, "",
         "\rVencimentos/Valores: Vencto: 05/01/2027 - "},
    };
    for (const auto& c : casos) {
        Cobranca caso({});
        caso.construcao.cte.compl_.xObs = c.observacao;
        caso.construcao.banco.tabelas["NFFAT"] = {};
        if (c.linhaNFFAT) {
            caso.construcao.banco.tabelas["NFFAT"] = {notaFatura({{db::Date{2027, 1, 5}, 0.0}})};
        }
        if (c.falha) {
            // Makes reads of NFFAT fail although the row is there, so this case differs from "no
            // row" in how the text is lost.
            caso.construcao.banco.falhas = {"NFFAT"};
        }
        // Due dates in the observations are optional: a failed read must leave the observations as
        // they were and not stop the build.
        EXPECT_NO_THROW(caso.preencher()) << c.descricao;
        EXPECT_EQ(caso.construcao.cte.compl_.xObs, c.esperada) << c.descricao;
    }
}

TEST(Cobranca, InvoiceTextNeedsNumberAndSeries) {
    teste::BancoFalso banco;
    banco.tabelas["NFFAT"] = {notaFatura({{db::Date{2027, 1, 5}, 1.0}})};
    EXPECT_EQ(textoParcelasNota(banco, "", "1"), "");
    EXPECT_EQ(textoParcelasNota(banco, "000101", " "), "");
    // This has to come before the next call, which does reach the table. An empty number or a
    // series of blanks returns "" without sending a query.
    EXPECT_TRUE(banco.consultas.empty());
    EXPECT_EQ(textoParcelasNota(banco, "101", "1"),
              "\rVencimentos/Valores: Vencto: 05/01/2027 -  Valor: 1,00 / ");
}

}  // namespace
}  // namespace cte::builders
