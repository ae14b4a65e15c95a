// Operation 8: the registration found, the recipient's addresses checked, the document
// prepared for each accepted one; a bill never transmitted is reported.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cte/builders/verificacao_email.h"
#include "operations/reenvio_email.h"
#include "records/banco/empresa_teste.h"
#include "ui/scripted/scripted_ui.h"

namespace {

using operations_teste::Alvo;
using operations_teste::EmpresaTeste;

// Runs operations::EnviarEmailCTe on each back-end and compares what it leaves behind with what
// the case expects. SetUp opens an EmpresaTeste, and contexto() then builds the operation's
// context from it, with callbacks that write into the fixture's members. A test first changes the
// recipient or the registration in the database, runs the operation, and then reads preparados_,
// ultimaMensagem_ and the scripted screen. The callbacks hold a pointer to the fixture, so a
// context must not outlive its test.
struct Preparado {
    std::string arquivo;
    bool cancelado;
    friend bool operator==(const Preparado&, const Preparado&) = default;
};

void PrintTo(const Preparado& p, std::ostream* saida) {
    *saida << p.arquivo << (p.cancelado ? " (cancelado)" : "");
}

// aceitos and recusados are kept in the order email, email2, because the recorded calls are
// compared as ordered vectors. A blank email counts as refused, as in PrimeiroEmBranco, while a
// blank email2 goes into neither list, as in Um.
struct CasoReenvio {
    const char* nome;
    const char* email;
    const char* email2;
    bool cancelada;
    std::vector<const char*> aceitos;
    std::vector<const char*> recusados;
};

// Per back-end, or per back-end and case.
template <typename Parametro>
class ReenvioEmailFixture : public ::testing::TestWithParam<Parametro> {
  protected:
    // The two overloads let one SetUp serve both suites: a plain back-end passes through, and a
    // tuple gives up its first element.
    static Alvo alvoDe(Alvo alvo) { return alvo; }
    static Alvo alvoDe(const std::tuple<Alvo, CasoReenvio>& parametro) {
        return std::get<0>(parametro);
    }
    void SetUp() override {
        const Alvo alvo = alvoDe(this->GetParam());
        // A skip in SetUp keeps the test body from running, so the bodies can dereference empresa_
        // without checking it.
        if (const auto motivo = demo_testing::motivoParaPular(alvo)) {
            GTEST_SKIP() << *motivo;
        }
        empresa_.emplace(alvo);
    }
    operations::ContextoReenvioEmail contexto(const char* numero) {
        return {.banco = empresa_->banco(),
                .tipo = empresa_->tipo(),
                .NumeroCTe = numero,
                .SerieCTe = "001",
                .CaminhoEmpresa = "/empresa/",
                .ui = tela_.port(),
                .UltimaMensagem = ultimaMensagem_,
                .guardarMensagemResultado =
                    [this](std::string_view titulo, std::string_view texto) {
                        // Storing a result also ends the wait, which is why the tests expect
                        // esperaAberta to be false once the operation returns.
                        tela_.fechar();
                        // Replaces the previous message instead of appending to it. The title "  "
                        // and the text " CTe Autorizado e Enviado com sucesso!" become "  \r\n CTe
                        // Autorizado e Enviado com sucesso!\r\n\r\n".
                        ultimaMensagem_ =
                            std::string(titulo) + "\r\n" + std::string(texto) + "\r\n\r\n";
                    },
                .prepararDocumento =
                    [this](const std::string& arquivo, bool cancelado) {
                        // Checked inside the callback because order matters: the document has to
                        // be prepared while the waiting message is still on screen, and after the
                        // operation returns that can no longer be seen.
                        EXPECT_TRUE(tela_.esperaAberta);
                        preparados_.push_back({arquivo, cancelado});
                    }};
    }
    std::string chaveAutorizada() {
        // There is no WHERE, so the first registration returned is taken as the one belonging to
        // bill 000110.
        auto linha = empresa_->banco().select("SELECT CHAVE FROM SICTEREG");
        // EXPECT and not ASSERT, since ASSERT returns without a value and cannot be used in a
        // function that returns a string.
        EXPECT_TRUE(linha->next());
        return linha->text("CHAVE");
    }

    // Optional because the back-end is known only in SetUp, after the skip check has passed.
    std::optional<EmpresaTeste> empresa_;
    ui::ScriptedUi tela_;
    std::string ultimaMensagem_;
    std::vector<Preparado> preparados_;
};

using ReenvioEmailTest = ReenvioEmailFixture<std::tuple<Alvo, CasoReenvio>>;
using ReenvioEmailBancoTest = ReenvioEmailFixture<Alvo>;

TEST_P(ReenvioEmailTest, EnderecosDoDestinatario) {
    const CasoReenvio& caso = std::get<1>(GetParam());
    db::Backend& banco = empresa_->banco();
    auto destinatario = banco.select("SELECT DESTINATA FROM SICRTC WHERE CODIGO_CRT = '000110'");
    ASSERT_TRUE(destinatario->next());
    // The addresses are written to the client that bill 000110 names as recipient, so the case
    // decides both of them whatever the table held before.
    banco.execute(
        "UPDATE CLIENTES SET EMAIL = ?, EMAIL2 = ? WHERE CODIGO_CLI = ?",
        {std::string(caso.email), std::string(caso.email2), destinatario->text("DESTINATA")});
    if (caso.cancelada) {
        // Marks every registration as cancelled, which is enough here because the operation is
        // asked for a single bill.
        banco.execute("UPDATE SICTEREG SET CANCELADA = 'S'");
    }

    auto ctx = contexto("000110");
    operations::EnviarEmailCTe(ctx);

    const std::string chave = chaveAutorizada();
    std::vector<Preparado> esperados;
    std::vector<std::string> esperas = {std::string(caso.cancelada
                                                        ? "Enviando Email (XML) Cancelado."
                                                        : "Enviando Email (PDF - XML).") +
                                        " | "};
    for (const char* endereco : caso.aceitos) {
        // The same XML file is expected once per accepted address, so two accepted addresses would
        // mean two equal entries, not one.
        esperados.push_back({"/empresa/CTe/XML/" + chave + "-cte.xml", caso.cancelada});
        esperas.push_back(std::string("Enviando arquivo para e-mail\r\n") + endereco + " | ");
    }
    EXPECT_EQ(preparados_, esperados);
    EXPECT_EQ(tela_.esperas, esperas);
    EXPECT_FALSE(tela_.esperaAberta);
    // The expected text is built with the same functions that check an address and word its
    // refusal, so this proves that the refusals reach the memo in order, not how they are worded.
    std::string memo;
    for (const char* endereco : caso.recusados) {
        memo +=
            cte::builders::mensagemEmailInvalido(endereco, cte::builders::verificarEmail(endereco));
    }
    ui::MemoLines linhas;
    linhas.add(memo);
    EXPECT_EQ(tela_.memo(), linhas.joined());
    // The closing message is the same in every case: neither a refused address nor a cancelled
    // bill changes it.
    EXPECT_EQ(ultimaMensagem_, "  \r\n CTe Autorizado e Enviado com sucesso!\r\n\r\n");
}

// The message has no trailing line breaks, unlike those stored through guardarMensagemResultado,
// so it has to arrive through UltimaMensagem itself. The operation must stop before any wait is
// opened or document prepared.
TEST_P(ReenvioEmailBancoTest, ConhecimentoNaoTransmitido) {
    auto ctx = contexto("000101");
    operations::EnviarEmailCTe(ctx);
    EXPECT_EQ(ultimaMensagem_, " Conhecimento Transporte não encontrado na base de dados.");
    EXPECT_EQ(tela_.memo(), " Conhecimento Transporte não encontrado na base de dados.");
    EXPECT_TRUE(preparados_.empty());
    EXPECT_TRUE(tela_.esperas.empty());
}

TEST_P(ReenvioEmailBancoTest, XmlAusenteNaoEDadoComoEnviado) {
    auto destinatario =
        empresa_->banco().select("SELECT DESTINATA FROM SICRTC WHERE CODIGO_CRT = '000110'");
    ASSERT_TRUE(destinatario->next());
    empresa_->banco().execute(
        "UPDATE CLIENTES SET EMAIL = 'fiscal@nordeste.com.br' WHERE CODIGO_CLI = ?",
        {destinatario->text("DESTINATA")});
    auto ctx = contexto("000110");
    // Takes the place of the recording callback and fails as a missing file would. The exception
    // must not leave EnviarEmailCTe: its text becomes the result, the success message is not
    // stored, and the wait is closed.
    ctx.prepararDocumento = [](const std::string& arquivo, bool) {
        throw std::runtime_error("Arquivo não encontrado: " + arquivo);
    };
    operations::EnviarEmailCTe(ctx);
    const std::string esperado =
        "Arquivo não encontrado: /empresa/CTe/XML/" + chaveAutorizada() + "-cte.xml";
    EXPECT_EQ(ultimaMensagem_, esperado);
    EXPECT_EQ(tela_.memo(), esperado);
    EXPECT_FALSE(tela_.esperaAberta);
}

INSTANTIATE_TEST_SUITE_P(
    Bancos, ReenvioEmailTest,
    ::testing::Combine(
        ::testing::ValuesIn(operations_teste::todosOsAlvos()),
        ::testing::Values(
            CasoReenvio{"Um", "fiscal@nordeste.com.br", "", false, {"fiscal@nordeste.com.br"}, {}},
            CasoReenvio{"SegundoRecusadoCancelado",
                        "fiscal@nordeste.com.br",
                        "joao d@nordeste.com",
                        true,
                        {"fiscal@nordeste.com.br"},
                        {"joao d@nordeste.com"}},
            CasoReenvio{
                "PrimeiroEmBranco", "", "b@nordeste.com", false, {"b@nordeste.com"}, {""}})),
    [](const auto& combinacao) {
        // The back-end's name goes in front of the case's name because each case is repeated for
        // every back-end and test names must be unique within a suite.
        return demo_testing::nomeDoAlvo(std::get<0>(combinacao.param)) +
               std::get<1>(combinacao.param).nome;
    });

INSTANTIATE_TEST_SUITE_P(Bancos, ReenvioEmailBancoTest,
                         ::testing::ValuesIn(operations_teste::todosOsAlvos()),
                         [](const auto& alvo) { return demo_testing::nomeDoAlvo(alvo.param); });

}  // namespace
