// A cancellation that a consultation finds at the authority, brought into the demo company's
// records on each back-end: the reason asked when the registration has none, the protocol
// and date of the consultation, and the bill marked cancelled.

#include "operations/cancelamento_consultado.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>

#include "cte/sefaz/componente_cte.h"
#include "operations/texto_campo.h"
#include "records/banco/empresa_teste.h"
#include "support/janela_motivo_funcao.h"
#include "support/temp_dir.h"
#include "ui/scripted/scripted_ui.h"

namespace {

using operations_teste::Alvo;
using operations_teste::EmpresaTeste;

// Differs from the authorisation protocol inside kDocumento and from the older protocol planted by
// one case, so PROT_CAN tells which of the three was recorded.
constexpr const char* kProtocoloCancelamento = "135260000000950";
// Long enough to be accepted at the first asking, unlike "curto" in the table of cases.
constexpr const char* kMotivo = "Frete lancado em duplicidade";

// The stored document of the demo's authorised bill 000110, with its authorisation protocol.
constexpr const char* kDocumento =
    "<cteProc versao=\"3.00\"><CTe xmlns=\"http://www.portalfiscal.inf.br/cte\"><infCte "
    "versao=\"3.00\" Id=\"CTe35261223456789000195570010000001101000000017\"><ide><nCT>110</nCT>"
    "</ide></infCte><Signature><SignatureValue>abc</SignatureValue></Signature></CTe>"
    "<protCTe versao=\"3.00\"><infProt><nProt>135260004567891</nProt><cStat>100</cStat>"
    "<dhRecbto>2026-12-10T10:42:17-03:00</dhRecbto></infProt></protCTe></cteProc>";

// One row of the table: what the registration and the authority say, what the user types, and what
// the records must hold afterwards.
struct Caso {
    const char* nome;
    const char* operacao;
    int status;                                       // of the receipt's first protocol
    std::deque<std::optional<std::string>> digitado;  // the reason window; nullopt closes it
    bool protocoloAnterior;  // the registration already holds a cancellation protocol
    bool cancelada;          // expected result and SICRTC "C"
    std::string protocolo;   // expected PROT_CAN
    std::string motivo;      // expected MOTIVO
};

// A snapshot of the bill in both tables: SITUAC_CTE comes from SICRTC, the rest from SICTEREG.
// Tests take one before and one after, so "unchanged" can be checked without knowing the demo's
// values. A field stays empty when its row is not found.
struct Estado {
    std::string CANCELADA, PROT_CAN, MOTIVO, MENSAGEM, SITUAC_CTE;
    std::optional<db::Date> DATA_CAN;
};

// The demo company on one back-end with the stored document of 000110 and the receipt answer
// the case sets.
class EmpresaComDocumento {
  protected:
    // False when the back-end is not available here.
    bool preparar(Alvo alvo) {
        // GTEST_SKIP returns from the function it stands in and gives no value, so it cannot be
        // used here; the reason is kept for SetUp to skip with.
        if (const auto motivo = demo_testing::motivoParaPular(alvo)) {
            pular_ = *motivo;
            return false;
        }
        // The company is built only once the back-end is known to be available, which is why
        // empresa_ is optional.
        empresa_.emplace(alvo);
        testing_support::gravarArquivo(documento(), kDocumento);
        return true;
    }

    // preparar writes the document to this path and gravar passes the same path on.
    std::string documento() const { return (pasta_.caminho() / "doc-cte.xml").string(); }

    // The lot's protocol of `chave` (the stored document's unless told).
    void protocoloDoRecibo(int status,
                           std::string chave = "35261223456789000195570010000001101000000017") {
        cte::model::ProcCTe protocolo;
        protocolo.chCTe = std::move(chave);
        protocolo.cStat = status;
        protocolo.nProt = kProtocoloCancelamento;
        // This date comes back twice in the records: as DATA_CAN and as "15/12/2026" in MENSAGEM.
        protocolo.dhRecbto = platform::encodeDateTime(
            {.year = 2026, .month = 12, .day = 15, .hour = 8, .minute = 0});
        // Replaces the whole list, so the receipt's answer holds this one protocol and nothing
        // from an earlier call.
        respostaRecibo_.retorno.ProtCTe = {{.XML = "", .infProt = protocolo}};
    }

    // Runs the recording once, with the prepared answer and a scripted reason window. Answers are
    // taken from the front of `digitado`, which belongs to the caller, so what remains there
    // afterwards shows how often the reason was asked.
    bool gravar(const std::string& operacao, std::deque<std::optional<std::string>>& digitado) {
        // This text and the operation are handed to the context and so must live as long as it
        // does; keep them declared before it.
        std::string ultimaMensagem;
        std::optional<run::CodigoOperacao> operacaoDaExecucao = run::lerCodigoOperacao(operacao);
        operations::ContextoConsulta contexto{.banco = empresa_->banco(),
                                              .tipo = empresa_->tipo(),
                                              .componente = componente_,
                                              .ui = ui_.port(),
                                              .UltimaMensagem = ultimaMensagem,
                                              .Operacao = operacaoDaExecucao};
        // The answer is put in place as if the consultation had just returned; no transport is set
        // up in this fixture.
        contexto.respostaRecibo = respostaRecibo_;
        contexto.NumeroCTe = "000110";
        contexto.SerieCTe = "001";
        contexto.CodigoUsuario = "000007";
        testing_support::JanelaMotivoFuncao janela(
            [&digitado](std::string_view, std::string_view) -> std::optional<std::string> {
                // Calling front() on an empty deque is undefined, so an extra question is reported
                // as a failure and answered as if the window had been closed.
                if (digitado.empty()) {
                    ADD_FAILURE() << "the reason was asked once more than expected";
                    return std::nullopt;
                }
                // Copied before pop_front destroys the element.
                auto texto = digitado.front();
                digitado.pop_front();
                return texto;
            });
        return operations::GravarCancelamentoConsultado(contexto, janela, documento());
    }

    // The same bill has two codes: nine digits, "000000110", in SICTEREG and six, "000110", in
    // SICRTC. The texts are trimmed so that columns padded with blanks compare equal on each
    // back-end.
    Estado estado() {
        Estado e;
        auto registro = empresa_->banco().select(
            "SELECT CANCELADA, PROT_CAN, MOTIVO, MENSAGEM, DATA_CAN FROM SICTEREG WHERE "
            "CODIGO_CTE = CAST(? AS VARCHAR(9))",
            {std::string("000000110")});
        if (registro->next()) {
            e.CANCELADA = operations::trim(registro->text("CANCELADA"));
            e.PROT_CAN = operations::trim(registro->text("PROT_CAN"));
            e.MOTIVO = operations::trim(registro->text("MOTIVO"));
            e.MENSAGEM = operations::trim(registro->text("MENSAGEM"));
            e.DATA_CAN = registro->date("DATA_CAN");
        }
        auto conhecimento = empresa_->banco().select(
            "SELECT SITUAC_CTE FROM SICRTC WHERE CODIGO_CRT = CAST(? AS VARCHAR(9))",
            {std::string("000110")});
        if (conhecimento->next()) {
            e.SITUAC_CTE = operations::trim(conhecimento->text("SITUAC_CTE"));
        }
        return e;
    }

    std::string pular_;
    std::optional<EmpresaTeste> empresa_;
    testing_support::PastaTemporaria pasta_;
    testing_support::PastaTemporaria certificados_;
    cte::sefaz::ResultadoRecibo respostaRecibo_;
    // Members are built in the order they are declared, so certificados_ must stay above this one,
    // which needs its path.
    cte::sefaz::ComponenteCTe componente_{
        cte::sefaz::RepositorioCertificados(certificados_.caminho())};
    ui::ScriptedUi ui_;
};

// Each parameter is a pair of back-end and case. The company comes from a plain base class, so the
// fixture below, which has a different parameter type, can share it.
class CancelamentoConsultadoTest : public ::testing::TestWithParam<std::tuple<Alvo, Caso>>,
                                   protected EmpresaComDocumento {
  protected:
    void SetUp() override {
        if (!preparar(std::get<0>(GetParam()))) {
            GTEST_SKIP() << pular_;
        }
    }
};

TEST_P(CancelamentoConsultadoTest, RegistraSoOQueAConsultaRelatou) {
    const Caso& caso = std::get<1>(GetParam());
    // Puts an earlier cancellation on the registration, to show that a newer answer does not
    // replace its protocol or reason.
    if (caso.protocoloAnterior) {
        empresa_->banco().execute(
            "UPDATE SICTEREG SET PROT_CAN = '135260000000001', MOTIVO = 'Anterior ja gravado' "
            "WHERE CODIGO_CTE = CAST(? AS VARCHAR(9))",
            {std::string("000000110")});
    }
    protocoloDoRecibo(caso.status);
    // Taken after the planted protocol, so the comparison further down covers the state the
    // recording really started from.
    const Estado antes = estado();

    // The case is const and shared by the back-ends, while gravar consumes the answers, so it gets
    // a copy.
    std::deque<std::optional<std::string>> digitado = caso.digitado;
    EXPECT_EQ(gravar(caso.operacao, digitado), caso.cancelada);
    EXPECT_TRUE(digitado.empty()) << "the reason was asked fewer times than expected";
    const Estado depois = estado();
    EXPECT_EQ(depois.PROT_CAN, caso.protocolo);
    EXPECT_EQ(depois.MOTIVO, caso.motivo);
    EXPECT_EQ(depois.SITUAC_CTE, caso.cancelada ? "C" : antes.SITUAC_CTE);
    // The whole registration is written only when it held no protocol. With one already there the
    // bill in SICRTC still becomes "C", but the registration keeps its old values, even CANCELADA.
    if (caso.cancelada && !caso.protocoloAnterior) {
        EXPECT_EQ(depois.CANCELADA, "S");
        EXPECT_EQ(depois.MENSAGEM, "CT-e Cancelado - 15/12/2026");
        EXPECT_EQ(depois.DATA_CAN, (db::Date{2026, 12, 15}));
    } else {
        EXPECT_EQ(depois.CANCELADA, antes.CANCELADA);
        EXPECT_EQ(depois.MENSAGEM, antes.MENSAGEM);
    }
}

// Needs no table of cases: the parameter is the back-end alone.
class CancelamentoSemMotivoTest : public ::testing::TestWithParam<Alvo>,
                                  protected EmpresaComDocumento {
  protected:
    void SetUp() override {
        if (!preparar(GetParam())) {
            GTEST_SKIP() << pular_;
        }
    }
};

TEST_P(CancelamentoSemMotivoTest, NadaEGravadoEOMemoDiz) {
    protocoloDoRecibo(101);
    // One answer, and it is a closed window: the authority reports the cancellation, yet without a
    // reason nothing may be recorded.
    std::deque<std::optional<std::string>> digitado{std::nullopt};
    EXPECT_FALSE(gravar("2", digitado));
    EXPECT_EQ(ui_.memo(), " \n Motivo do cancelamento não informado!");
    ASSERT_EQ(ui_.informacoes.size(), 1U);
    EXPECT_EQ(ui_.informacoes[0],
              "CT-e Cancelado, informação não foi gravada no sistema!\r \rInforme o motivo do "
              "cancelamento.");
    // The bill stays "A", authorised, as the demo has it.
    const Estado depois = estado();
    EXPECT_EQ(depois.PROT_CAN, "");
    EXPECT_EQ(depois.SITUAC_CTE, "A");
}

// The lot holds another bill's cancellation: nothing of it is recorded on this one.
TEST_P(CancelamentoSemMotivoTest, CancelamentoDeOutroConhecimentoDoLoteNaoEGravado) {
    // This key differs from the stored document's in the bill number, 000000111 in place of
    // 000000110, and in its check digit.
    protocoloDoRecibo(101, "35261223456789000195570010000001111000000012");
    // No answers at all: asking for a reason here would be a failure by itself.
    std::deque<std::optional<std::string>> digitado;
    EXPECT_FALSE(gravar("2", digitado));
    const Estado depois = estado();
    EXPECT_EQ(depois.PROT_CAN, "");
    EXPECT_EQ(depois.SITUAC_CTE, "A");
}

INSTANTIATE_TEST_SUITE_P(Bancos, CancelamentoSemMotivoTest,
                         ::testing::ValuesIn(operations_teste::todosOsAlvos()),
                         [](const auto& alvo) { return demo_testing::nomeDoAlvo(alvo.param); });

// "curto" is turned down and the window asks again, so that case needs two answers. Status 100 is
// no cancellation, and operation "1" records nothing even with status 101. In the last case the
// reason is not asked and the planted protocol and reason remain.
const Caso kCasos[] = {
    {"Cancelado", "2", 101, {kMotivo}, false, true, kProtocoloCancelamento, kMotivo},
    {"MotivoCurtoPedidoDeNovo",
     "2",
     101,
     {"curto", kMotivo},
     false,
     true,
     kProtocoloCancelamento,
     kMotivo},
    {"Autorizado", "2", 100, {}, false, false, "", ""},
    {"OperacaoSemConsulta", "1", 101, {}, false, false, "", ""},
    {"JaProtocoladoSoMarcaOConhecimento",
     "2",
     101,
     {},
     true,
     true,
     "135260000000001",
     "Anterior ja gravado"},
};

// Combine pairs every back-end with every case, so a new row in kCasos runs on all of them.
INSTANTIATE_TEST_SUITE_P(Casos, CancelamentoConsultadoTest,
                         ::testing::Combine(::testing::ValuesIn(operations_teste::todosOsAlvos()),
                                            ::testing::ValuesIn(kCasos)),
                         [](const auto& caso) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and wants them unique, so `nome` must keep to that too.
                             return demo_testing::nomeDoAlvo(std::get<0>(caso.param)) +
                                    std::string(std::get<1>(caso.param).nome);
                         });

}  // namespace
