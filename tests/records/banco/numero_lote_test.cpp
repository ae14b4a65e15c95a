// The lot number of the lot send on each back-end: the highest numeric LOTE of SICTEREG plus one,
// blank lots ignored.

#include <gtest/gtest.h>

#include <string>

#include "records/banco/empresa_teste.h"
#include "records/proximo_lote.h"
#include "records/registro_autorizacao.h"

namespace {

class NumeroLoteTest : public operations_teste::TesteEmpresa {};

TEST_P(NumeroLoteTest, MaiorLoteMaisUm) {
    const struct {
        const char* lote;
        int esperado;
    } casos[] = {
        {"", 1},  // no lot yet: the first is 1
        {"9", 10},
        {"41", 42},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.lote);
        // There is no WHERE, so the rows all hold the same lot and the value of the previous turn
        // is gone: "41" everywhere gives 42.
        banco().execute("UPDATE SICTEREG SET LOTE = ?", {std::string(caso.lote)});
        EXPECT_EQ(records::proximoLoteDoEnvio(banco()), caso.esperado);
    }
}

// "9" is the larger text; 10 the larger number.
TEST_P(NumeroLoteTest, ComparaComoNumero) {
    // A second row is needed beside the demo's 000110 so that two different lots can compete; the
    // lot given here is overwritten below.
    records::registrarAutorizacao(banco(), empresa_->tipo(),
                                  {.chave = "35261212345678000190570010000001011876543215",
                                   .recibo = "351000000000001",
                                   .carimboUsuario = "TESTE",
                                   .codigoUsuario = "1",
                                   .serie = "001",
                                   .numero = "000101",
                                   .hora = "10:00:00",
                                   .data = "14/12/2026",
                                   .assinatura = "digest",
                                   .mensagem = "Autorizado o uso do CT-e",
                                   .protocolo = "135260000000001"});
    banco().execute("UPDATE SICTEREG SET LOTE = '9' WHERE CODIGO_CTE = '000000110'");
    banco().execute("UPDATE SICTEREG SET LOTE = '10' WHERE CODIGO_CTE = '000000101'");
    EXPECT_EQ(records::proximoLoteDoEnvio(banco()), 11);
}

TEST_P(NumeroLoteTest, SemRegistros) {
    // No row at all is a different case from rows with a blank lot, yet both must start at 1.
    banco().execute("DELETE FROM SICTEREG");
    EXPECT_EQ(records::proximoLoteDoEnvio(banco()), 1);
}

INSTANTIATE_TEST_SUITE_P(Bancos, NumeroLoteTest,
                         ::testing::ValuesIn(operations_teste::todosOsAlvos()),
                         [](const auto& alvo) { return demo_testing::nomeDoAlvo(alvo.param); });

}  // namespace
