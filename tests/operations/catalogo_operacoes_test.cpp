// The catalogue of operations: one entry per host code, and what start-up reads from it.

#include "operations/catalogo_operacoes.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using operations::catalogoOperacoes;
using run::CodigoOperacao;

// Checks the catalogue of operations as a whole: which codes it holds, in what order, which have a
// main query and which a workflow. It also covers the two steps from a host's text to an entry,
// where run::lerCodigoOperacao turns the text into a code and procurarOperacao finds that code in
// the catalogue.
TEST(CatalogoOperacoes, CodigosUnicosEmOrdem) {
    std::set<int> vistos;
    // Starting at 0 also requires the first code to be positive.
    int anterior = 0;
    for (const operations::Operacao& operacao : catalogoOperacoes()) {
        const int codigo = static_cast<int>(operacao.codigo);
        EXPECT_TRUE(vistos.insert(codigo).second) << codigo;
        EXPECT_GT(codigo, anterior) << "the list of operation 99 follows the catalogue's order";
        anterior = codigo;
    }
}

TEST(CatalogoOperacoes, CodigosDoHost) {
    std::set<int> codigos;
    for (const operations::Operacao& operacao : catalogoOperacoes()) {
        codigos.insert(static_cast<int>(operacao.codigo));
    }
    // The expected codes are 1 to 24 plus 99. Comparing whole sets catches a missing code as well
    // as an extra one.
    std::set<int> esperados = {99};
    for (int codigo = 1; codigo <= 24; ++codigo) {
        esperados.insert(codigo);
    }
    EXPECT_EQ(codigos, esperados);
}

TEST(CatalogoOperacoes, SemConsultaPrincipal) {
    std::set<int> sem;
    for (const operations::Operacao& operacao : catalogoOperacoes()) {
        if (!operacao.consultaPrincipal) {
            sem.insert(static_cast<int>(operacao.codigo));
        }
    }
    // A new operation without a main query must be added to this list, or the test fails.
    EXPECT_EQ(sem, (std::set<int>{9, 11, 13, 14, 15, 18, 19, 20, 99}));
}

// Every code but 7 has its workflow: "7" runs as 6, and other spellings of it are told that
// there is none.
TEST(CatalogoOperacoes, CadaCodigoTemSeuFluxo) {
    for (const operations::Operacao& operacao : catalogoOperacoes()) {
        EXPECT_EQ(static_cast<bool>(operacao.executar),
                  operacao.codigo != CodigoOperacao::CancelamentoPelaChave)
            << static_cast<int>(operacao.codigo);
    }
}

TEST(CatalogoOperacoes, ProcurarPeloCodigo) {
    // The same local catalogue is walked and searched, because the test compares the addresses of
    // its entries and not their contents.
    const auto catalogo = catalogoOperacoes();
    for (const operations::Operacao& operacao : catalogo) {
        EXPECT_EQ(operations::procurarOperacao(catalogo, operacao.codigo), &operacao);
    }
    EXPECT_EQ(operations::procurarOperacao(catalogo, static_cast<CodigoOperacao>(30)), nullptr);
    EXPECT_EQ(operations::procurarOperacao(catalogo, static_cast<CodigoOperacao>(0)), nullptr);
}

// Surrounding blanks and a leading zero are accepted, so " 17 " gives 17 and "07" gives 7, but "1
// 2" gives nothing. 30 is read although the catalogue has no such entry: reading checks only the
// form, and the lookup finds out whether the operation exists.
TEST(LerCodigoOperacao, NumeroInteiroAparado) {
    const struct {
        const char* texto;
        std::optional<int> codigo;
    } casos[] = {{"1", 1}, {" 17 ", 17}, {"07", 7},   {"30", 30},
                 {"", {}}, {"abc", {}},  {"1 2", {}}, {"-", {}}};
    for (const auto& caso : casos) {
        const std::optional<CodigoOperacao> lido = run::lerCodigoOperacao(caso.texto);
        // Asserted first, so that the expected code is dereferenced only when there is one.
        ASSERT_EQ(lido.has_value(), caso.codigo.has_value()) << caso.texto;
        if (lido) {
            EXPECT_EQ(static_cast<int>(*lido), *caso.codigo) << caso.texto;
        }
    }
}

}  // namespace
