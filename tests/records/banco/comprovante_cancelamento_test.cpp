// The cancellation notice's row and the travel report's values read from the demo company on
// each back-end: the authorised 000110, cancelled here, and the normal bill 000101.

#include <gtest/gtest.h>

#include <string>

#include "operations/relatorio_viagem_impresso.h"
#include "platform/date_time.h"
#include "records/banco/empresa_teste.h"
#include "records/comprovante_cancelamento.h"

namespace {

using operations_teste::Alvo;

// Each test gets its own company from TesteEmpresa's SetUp, so the updates made here reach no
// other test and need no undoing.
class ComprovanteCancelamentoTest : public operations_teste::TesteEmpresa {
  protected:
    // Writes the cancellation straight into SICTEREG, where the number has nine digits
    // ('000000110'), while the tests look the bill up as "000110". LinhaDoCancelado expects these
    // same reason, protocol and date values back.
    void cancelar110() {
        banco().execute(
            "UPDATE SICTEREG SET CANCELADA = 'S', MOTIVO = ?, PROT_CAN = ?, DATA_CAN = ? "
            "WHERE CODIGO_CTE = '000000110'",
            {std::string("Erro no valor do frete informado"), std::string("135260004567999"),
             db::Date{2026, 12, 12}});
    }
};

TEST_P(ComprovanteCancelamentoTest, LinhaDoCancelado) {
    cancelar110();
    // The series goes in as "1" and must come back as "001", so the look-up has to accept it
    // without its leading zeros.
    const auto c = records::consultaComprovanteCancelamento(banco(), "000110", "1");
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->codigo_crt, "000110");
    EXPECT_EQ(c->serie_crt, "001");
    EXPECT_EQ(c->chave.size(), 44u);
    EXPECT_EQ(c->assinat, "q8Tz3nVf0cM1r0bq5b2wXy7hJkA=");
    EXPECT_EQ(c->motivo, "Erro no valor do frete informado");
    EXPECT_EQ(platform::dateToStr(c->data_auto), "10/12/2026");
    EXPECT_EQ(c->hora_auto, "10:42:17");
    EXPECT_EQ(c->prot_cte, "135260004567891");
    EXPECT_EQ(c->prot_can, "135260004567999");
    EXPECT_EQ(platform::dateToStr(c->data_crt), "10/12/2026");
    EXPECT_EQ(platform::dateToStr(c->data_can), "12/12/2026");
    EXPECT_DOUBLE_EQ(c->vr_presta, 1237.00);
    EXPECT_EQ(c->codigo_tm, "001");
    EXPECT_EQ(c->desc_tm, "FRETE NORMAL");
    EXPECT_EQ(c->remetente, "000001 - INDÚSTRIA METALÚRGICA PAULISTA LTDA");
    EXPECT_EQ(c->destinatario, "000011 - MERCANTIL NORDESTE DE ELETROS LTDA");
    // Fourteen characters means a bare CNPJ, with no dots, slash or hyphen. The inequality below
    // catches a query that reads both parties from the same client row.
    EXPECT_EQ(c->cnpj_cpf_rem.size(), 14u) << c->cnpj_cpf_rem;
    EXPECT_EQ(c->cnpj_cpf_dest.size(), 14u) << c->cnpj_cpf_dest;
    EXPECT_NE(c->cnpj_cpf_rem, c->cnpj_cpf_dest);
}

// A recipient taken out of the register, or one known by CPF, still gives its notice.
TEST_P(ComprovanteCancelamentoTest, DestinatarioAusenteOuPessoaFisica) {
    struct Caso {
        const char* destinatario;
        const char* esperado;
        bool cpf;
    };
    // Client 999999 does not exist, so name and document must both come back empty. Client 000004
    // is a person, whose CPF has 11 digits instead of 14.
    const Caso casos[] = {{"999999", "", false},
                          {"000004", "000004 - MARIA APARECIDA DOS SANTOS", true}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.destinatario);
        // Both cases run on the same company, each overwriting the recipient left by the one
        // before. cancelar110 is not called here, and the row must still be found.
        banco().execute("UPDATE SICRTC SET DESTINATA = ? WHERE CODIGO_CRT = '000110'",
                        {std::string(caso.destinatario)});
        const auto c = records::consultaComprovanteCancelamento(banco(), "000110", "001");
        ASSERT_TRUE(c.has_value());
        EXPECT_EQ(c->destinatario, caso.esperado);
        EXPECT_EQ(c->cnpj_cpf_dest.size(), caso.cpf ? 11u : 0u) << c->cnpj_cpf_dest;
        // The sender must stay as it was whatever happens to the recipient.
        EXPECT_EQ(c->remetente, "000001 - INDÚSTRIA METALÚRGICA PAULISTA LTDA");
    }
}

TEST_P(ComprovanteCancelamentoTest, SemRegistroNaoHaComprovante) {
    // Bill 000101 exists, as the next test reads it, but has no notice. The second call has a
    // valid number with the wrong series, so the series must take part in the filter.
    EXPECT_FALSE(records::consultaComprovanteCancelamento(banco(), "000101", "001"));
    EXPECT_FALSE(records::consultaComprovanteCancelamento(banco(), "000110", "002"));
}

TEST_P(ComprovanteCancelamentoTest, ValoresDoRelatorioDeViagem) {
    const records::LinhaConsulta conhecimento =
        records::consultaSQLPrincipal(banco(), "000101", "001");
    // Has to be an ASSERT, because the next statement dereferences the row.
    ASSERT_TRUE(conhecimento.encontrado);
    const dacte::RelatorioViagem v = operations::dadosRelatorioViagem(
        *conhecimento.linha, "TRANSPORTES SERRA AZUL LTDA", "000101");
    EXPECT_EQ(v.empresa, "TRANSPORTES SERRA AZUL LTDA");
    EXPECT_EQ(v.numeroRelatorio, "000101");
    EXPECT_EQ(v.placa, "BRA-2E19");
    EXPECT_EQ(v.nomeOrigem, "INDÚSTRIA METALÚRGICA PAULISTA LTDA");
    EXPECT_EQ(v.cidadeOrigem, "São Paulo");
    EXPECT_EQ(v.nomeDestino, "COMERCIAL DE ALIMENTOS ARAUCÁRIA LTDA");
    EXPECT_EQ(v.cidadeDestino, "Curitiba");
    EXPECT_EQ(v.produto, "PEÇAS E COMPONENTES METÁLICOS");
    // The weight is text with a decimal comma and no thousands separator, while the two freight
    // values are numbers. Those differ (850.00 and 1237.00), so swapping them would fail.
    EXPECT_EQ(v.peso, "1480,5");
    EXPECT_DOUBLE_EQ(v.frete, 850.00);
    EXPECT_DOUBLE_EQ(v.freteTotal, 1237.00);
    EXPECT_EQ(v.motorista, "JOSÉ CARLOS PEREIRA");
}

INSTANTIATE_TEST_SUITE_P(Bancos, ComprovanteCancelamentoTest,
                         ::testing::ValuesIn(operations_teste::todosOsAlvos()),
                         [](const auto& alvo) { return demo_testing::nomeDoAlvo(alvo.param); });

}  // namespace
