// The value, tax, cargo, document, invoice and road steps over the demo company's bills as the
// real query returns them on each back-end: every column they read is there, and each bill
// gives the groups its variant calls for.

#include "cte/builders/carga_ate_modal.h"
#include "cte/builders/carga_dados_empresa.h"
#include "cte/builders/carga_documentos.h"
#include "cte/builders/valores_impostos.h"
#include "records/consultas_conhecimento.h"
#include "tools/empresa_demo/banco_demo.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace cte::builders {
namespace {

using demo_testing::Alvo;
using model::CSTIcms;

// Shared by all the tests of the suite, so rows inserted through one call are still there for the
// next. That is why bancoCom() has to remember what it has already prepared.
demo_testing::BancosDemo& bancos() {
    static demo_testing::BancosDemo todos;
    return todos;
}

// Bill 000110 gets two equal SICTENF rows of one more invoice: the invoice query joins them.
db::Backend& bancoCom(Alvo alvo) {
    // Whether a target already has the extra rows. construir() comes through here for each bill,
    // and without the flag every call would add two more rows to bill 000110. A target not yet
    // seen reads as false, since operator[] creates the entry with that value.
    static std::map<Alvo, bool> preparado;
    db::Backend& banco = bancos().para(alvo).banco();
    if (!preparado[alvo]) {
        for (int vez = 0; vez < 2; ++vez) {
            banco.execute(
                "INSERT INTO SICTENF (CODIGO_CTE, SERIE_CTE, NO_NF, SERIE_NF, MODELO_NF, "
                "DT_EMIS_NF, VRTOT_NF, CFOP_NF, PESO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {std::string("000110"), std::string("001"), std::string("777"), std::string("1"),
                 std::string("01"), db::Date{2026, 12, 1}, 250.0, std::string("5.353"), 10.0});
        }
        // Set only after both inserts, so an insert that throws leaves the target marked as not
        // prepared.
        preparado[alvo] = true;
    }
    return banco;
}

// What one build of the steps left.
struct Resultado {
    model::CTe cte;
    std::string UltimaMensagem;
    std::vector<std::string> memo;
    std::string erro;  // what() of an abandon or failure; empty when the steps ran through
};

// Loads the company and the bill from the target's database and runs only the two steps under
// test, not the whole CT-e builder. The other context fields are fixed values, and the series is
// 001 for all bills.
Resultado construir(Alvo alvo, const std::string& numero) {
    db::Backend& banco = bancoCom(alvo);
    // The embedded and the server Firebird count as the same back-end for the builders.
    const db::Banco tipo = alvo == Alvo::Dbf ? db::Banco::Dbf : db::Banco::Firebird;
    const CargaEmpresa empresa = carregaDadosEmpresa(banco, tipo, [](const std::string&) {});
    auto conhecimento = records::consultaSQLPrincipal(banco, numero, "001");
    // A non-fatal check, because GoogleTest's fatal assertions can be used only in functions that
    // return void.
    EXPECT_TRUE(conhecimento.encontrado) << numero;
    Resultado resultado;
    ComponenteCTe componente;
    model::Conhecimentos conhecimentos;
    std::string errosCadastro;
    ContextoConstrucao contexto{.linha = *conhecimento.linha,
                                .banco = banco,
                                .empresa = empresa.dados,
                                .Operacao = "1",
                                .NumeroCTe = numero,
                                .SerieCTe = "001",
                                .BancoDados = tipo,
                                .ExibirNomeFantasiaDacte = "N",
                                .OBS_CPG = "S",
                                .CnpjEmitenteCampoPlaca = "",
                                .componente = componente,
                                .envioEmLote = false,
                                .CodigoNumerico = "12345678",
                                .NumeroLote = "1",
                                .conhecimentos = conhecimentos,
                                .UltimaMensagem = resultado.UltimaMensagem,
                                .memo = resultado.memo,
                                .ErrosCadastro = errosCadastro};
    // An exception is kept as text and not let through, so the caller can report it under the
    // bill's number and go on with the next bill. The CT-e then holds whatever the steps had
    // filled before stopping.
    try {
        preencherValoresEImpostos(contexto, resultado.cte);
        preencherCargaAteModal(contexto, resultado.cte);
    } catch (const std::exception& erro) {
        resultado.erro = erro.what();
    }
    return resultado;
}

// Counts that differ between the back-ends are given as {DBF, Firebird}.
struct PorBanco {
    std::size_t dbf, firebird;
};

// What one bill must leave in the CT-e. A plain count holds for both back-ends.
struct Esperado {
    const char* numero;
    CSTIcms situacao;
    PorBanco quantidades;  // infCarga.infQ
    PorBanco notasPapel;   // infNF
    std::size_t notasEletronicas;
    PorBanco outros;  // infOutros
    std::size_t emitentesAnteriores;
    std::size_t parcelas;
    PorBanco veiculos;
    bool complemento;
};

// DBF gives no vehicle for any of these bills, while Firebird gives one, or three for the full
// load 000111. The complement 000104 has cargo quantities and a paper invoice on Firebird only.
// Bill 000110 counts the two equal rows added by bancoCom() as one invoice. Bills that
// GerarCTeDemo expects to stop with a message are not in this table, nor is the passenger charter
// 000108.
const Esperado kConhecimentos[] = {
    {"000101", CSTIcms::cst00, {3, 3}, {2, 2}, 0, {0, 0}, 0, 0, {0, 1}, false},
    {"000102", CSTIcms::cst00, {3, 3}, {0, 0}, 2, {0, 0}, 0, 3, {0, 1}, false},
    {"000103", CSTIcms::cst20, {3, 3}, {0, 0}, 0, {1, 1}, 0, 0, {0, 1}, false},
    {"000104", CSTIcms::cst00, {0, 3}, {0, 1}, 0, {0, 0}, 0, 0, {0, 1}, true},
    {"000105", CSTIcms::cst00, {3, 3}, {1, 1}, 0, {0, 0}, 0, 0, {0, 1}, false},
    {"000106", CSTIcms::cst00, {3, 3}, {1, 1}, 0, {0, 0}, 1, 0, {0, 1}, false},
    {"000109", CSTIcms::cst41, {3, 3}, {0, 0}, 1, {0, 0}, 0, 0, {0, 1}, false},
    {"000110", CSTIcms::cst00, {3, 3}, {2, 2}, 0, {0, 0}, 0, 0, {0, 1}, false},
    {"000111", CSTIcms::cst00, {3, 3}, {1, 1}, 0, {0, 0}, 0, 0, {0, 3}, false},
};

class ValoresCargaDemo : public testing::TestWithParam<Alvo> {
  protected:
    void SetUp() override {
        // A target that cannot run here is reported as skipped with its reason. GTEST_SKIP leaves
        // SetUp, and GoogleTest then does not run the test body.
        if (const auto motivo = demo_testing::motivoParaPular(GetParam())) {
            GTEST_SKIP() << *motivo;
        }
    }
    // Runs once, after the last test of the last target, because the tests share the databases
    // until then.
    static void TearDownTestSuite() { bancos().esquecer(); }
    std::size_t deste(PorBanco valor) const {
        return GetParam() == Alvo::Dbf ? valor.dbf : valor.firebird;
    }
};

TEST_P(ValoresCargaDemo, EachModel57BillGetsTheGroupsOfItsVariant) {
    for (const Esperado& e : kConhecimentos) {
        SCOPED_TRACE(e.numero);
        const Resultado r = construir(GetParam(), e.numero);
        // Checked before the counts: when a step threw, the groups after it are missing, and this
        // message explains the count failures that follow.
        EXPECT_EQ(r.erro, "");
        EXPECT_EQ(r.UltimaMensagem, "");
        const auto& normal = r.cte.infCTeNorm;
        EXPECT_GT(r.cte.vPrest.vTPrest, model::Currency());
        EXPECT_EQ(r.cte.imp.ICMS.SituTrib, e.situacao);
        EXPECT_EQ(normal.infCarga.infQ.Count(), deste(e.quantidades));
        EXPECT_EQ(normal.infDoc.infNF.Count(), deste(e.notasPapel));
        EXPECT_EQ(normal.infDoc.infNFe.Count(), e.notasEletronicas);
        EXPECT_EQ(normal.infDoc.infOutros.Count(), deste(e.outros));
        EXPECT_EQ(normal.docAnt.emiDocAnt.Count(), e.emitentesAnteriores);
        EXPECT_EQ(normal.cobr.dup.Count(), e.parcelas);
        EXPECT_EQ(normal.rodo.veic.Count(), deste(e.veiculos));
        // One driver for each bill on both back-ends, even on DBF, where the vehicle list is
        // empty.
        EXPECT_EQ(normal.rodo.moto.Count(), 1u);
        // An access key has 44 characters. Only the complement bill 000104 names the CT-e it
        // completes; the others must leave the key empty.
        EXPECT_EQ(r.cte.infCteComp.chave.size(), e.complemento ? 44u : 0u);
        // Has something to check only for 000102, with two electronic invoices, and 000109, with
        // one.
        for (const auto& nfe : normal.infDoc.infNFe) {
            EXPECT_TRUE(chaveNFeValida(nfe.chave)) << nfe.chave;
        }
    }
}

TEST_P(ValoresCargaDemo, PreviousCteKeyIsInChCTeOnBothBackEnds) {
    const Resultado r = construir(GetParam(), "000106");
    // The first elements can be indexed because 000106 is the bill with one previous issuer in
    // kConhecimentos.
    const auto& documento = r.cte.infCTeNorm.docAnt.emiDocAnt[0].idDocAnt[0];
    ASSERT_EQ(documento.idDocAntEle.Count(), 1u);
    EXPECT_EQ(documento.idDocAntEle[0].chCTe.size(), 44u);
    // The key must be in one field only, so chave has to stay empty while chCTe is filled.
    EXPECT_EQ(documento.idDocAntEle[0].chave, "");
}

TEST_P(ValoresCargaDemo, InstalmentsGoToTheObservationsOnDbfOnly) {
    const Resultado r = construir(GetParam(), "000102");
    if (GetParam() == Alvo::Dbf) {
        // Compares the text up to the first due date label, leaving out the dates and amounts. The
        // three instalments of this bill are expected in cobr.dup on both back-ends; only the text
        // is particular to DBF.
        EXPECT_TRUE(r.cte.compl_.xObs.starts_with("Fatura/Duplicata:  No: 000102/1, Venc: "))
            << r.cte.compl_.xObs;
    } else {
        EXPECT_EQ(r.cte.compl_.xObs, "");
    }
}

INSTANTIATE_TEST_SUITE_P(Bancos, ValoresCargaDemo,
                         testing::Values(Alvo::Dbf, Alvo::FirebirdEmbutido, Alvo::FirebirdServidor),
                         [](const testing::TestParamInfo<Alvo>& alvo) {
                             // Names each run after its target in place of an index. GoogleTest
                             // requires these names to be unique and made of letters, digits or
                             // underscores.
                             return demo_testing::nomeDoAlvo(alvo.param);
                         });

}  // namespace
}  // namespace cte::builders
