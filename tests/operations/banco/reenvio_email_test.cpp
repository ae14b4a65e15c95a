// Operation 8: the registration found, the recipient's addresses checked, the accepted ones
// queued once per key and the mailer started; a bill never transmitted, a missing file and a
// row already pending are each told as they are.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cte/builders/verificacao_email.h"
#include "operations/reenvio_email.h"
#include "platform/paths.h"
#include "platform/texto_campo.h"
#include "records/banco/empresa_teste.h"
#include "records/fila_email.h"
#include "support/temp_dir.h"
#include "ui/scripted/scripted_ui.h"

namespace {

using operations_teste::Alvo;
using operations_teste::EmpresaTeste;
using platform::trim;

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
    static Alvo alvoDe(Alvo alvo) { return alvo; }
    static Alvo alvoDe(const std::tuple<Alvo, CasoReenvio>& parametro) {
        return std::get<0>(parametro);
    }
    void SetUp() override {
        const Alvo alvo = alvoDe(this->GetParam());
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
                .CaminhoEmpresa = empresa_->empresa().string() + "/",
                .ui = tela_.port(),
                .UltimaMensagem = ultimaMensagem_,
                .guardarMensagemResultado =
                    [this](std::string_view titulo, std::string_view texto) {
                        tela_.fechar();
                        ultimaMensagem_ =
                            std::string(titulo) + "\r\n" + std::string(texto) + "\r\n\r\n";
                    },
                .iniciarDEDida =
                    [this] {
                        ++iniciados_;
                        return true;
                    }};
    }
    // The files the mail carries, as the send left them.
    void criarArquivos(const std::string& chave, bool cancelado) {
        const auto pasta = empresa_->empresa() / "CTe";
        testing_support::gravarArquivo(pasta / "XML" / (chave + "-cte.xml"), "<cteProc/>");
        testing_support::gravarArquivo(
            pasta / "PDF" / (chave + (cancelado ? "CAN.pdf" : "-cte.pdf")), "%PDF");
    }
    std::string chaveAutorizada() {
        auto linha = empresa_->banco().select("SELECT CHAVE FROM SICTEREG");
        EXPECT_TRUE(linha->next());
        return linha->text("CHAVE");
    }

    std::optional<EmpresaTeste> empresa_;
    ui::ScriptedUi tela_;
    std::string ultimaMensagem_;
    int iniciados_ = 0;
};

using ReenvioEmailTest = ReenvioEmailFixture<std::tuple<Alvo, CasoReenvio>>;
using ReenvioEmailBancoTest = ReenvioEmailFixture<Alvo>;

TEST_P(ReenvioEmailTest, EnderecosDoDestinatario) {
    const CasoReenvio& caso = std::get<1>(GetParam());
    db::Backend& banco = empresa_->banco();
    auto destinatario = banco.select("SELECT DESTINATA FROM SICRTC WHERE CODIGO_CRT = '000110'");
    ASSERT_TRUE(destinatario->next());
    banco.execute(
        "UPDATE CLIENTES SET EMAIL = ?, EMAIL2 = ? WHERE CODIGO_CLI = ?",
        {std::string(caso.email), std::string(caso.email2), destinatario->text("DESTINATA")});
    if (caso.cancelada) {
        banco.execute("UPDATE SICTEREG SET CANCELADA = 'S'");
    }

    const std::string chave = trim(chaveAutorizada());
    banco.execute("UPDATE CTEENV SET STATUS = 'S'");  // the demo's row was sent
    criarArquivos(chave, caso.cancelada);
    auto ctx = contexto("000110");
    operations::EnviarEmailCTe(ctx);

    EXPECT_EQ(tela_.esperas, std::vector<std::string>{
                                 std::string(caso.cancelada ? "Enviando Email (XML) Cancelado."
                                                            : "Enviando Email (PDF - XML).") +
                                 " | "});
    EXPECT_FALSE(tela_.esperaAberta);
    std::string memo;
    for (const char* endereco : caso.recusados) {
        memo +=
            cte::builders::mensagemEmailInvalido(endereco, cte::builders::verificarEmail(endereco));
    }
    std::string aceitos;
    for (const char* endereco : caso.aceitos)
        aceitos += (aceitos.empty() ? "" : ";") + std::string(endereco);
    ui::MemoLines linhas;
    linhas.add(memo);
    EXPECT_EQ(tela_.memo(), linhas.joined());
    EXPECT_EQ(ultimaMensagem_,
              std::string("  \r\n ") + (caso.cancelada ? "CTe Cancelado" : "CTe Autorizado") +
                  ": e-mail colocado na fila de envio para " + aceitos + ".\r\n\r\n");
    const auto pendentes = records::emailsPendentes(banco);
    ASSERT_EQ(pendentes.size(), 1u);
    EXPECT_EQ(pendentes[0].chave, chave);
    EXPECT_EQ(pendentes[0].destinatarios, aceitos);
    EXPECT_EQ(iniciados_, 1);

    // Asked again while it waits: no second row, the mailer started again.
    operations::EnviarEmailCTe(ctx);
    EXPECT_EQ(records::emailsPendentes(banco).size(), 1u);
    EXPECT_EQ(ultimaMensagem_, "  \r\n O e-mail deste CT-e já está na fila de envio.\r\n\r\n");
    EXPECT_EQ(iniciados_, 2);
}

TEST_P(ReenvioEmailBancoTest, ConhecimentoNaoTransmitido) {
    auto ctx = contexto("000101");
    operations::EnviarEmailCTe(ctx);
    EXPECT_EQ(ultimaMensagem_, " Conhecimento Transporte não encontrado na base de dados.");
    EXPECT_EQ(tela_.memo(), " Conhecimento Transporte não encontrado na base de dados.");
    EXPECT_EQ(iniciados_, 0);
    EXPECT_TRUE(tela_.esperas.empty());
}

TEST_P(ReenvioEmailBancoTest, ArquivoAusenteNaoEnfileira) {
    auto destinatario =
        empresa_->banco().select("SELECT DESTINATA FROM SICRTC WHERE CODIGO_CRT = '000110'");
    ASSERT_TRUE(destinatario->next());
    empresa_->banco().execute(
        "UPDATE CLIENTES SET EMAIL = 'fiscal@nordeste.com.br' WHERE CODIGO_CLI = ?",
        {destinatario->text("DESTINATA")});
    empresa_->banco().execute("UPDATE CTEENV SET STATUS = 'S'");
    auto ctx = contexto("000110");
    operations::EnviarEmailCTe(ctx);
    const std::string esperado =
        " O e-mail não foi colocado na fila de envio: arquivo não encontrado: " +
        platform::resolvePath(empresa_->empresa().string() + "/CTe/XML/" + trim(chaveAutorizada()) +
                              "-cte.xml")
            .string();
    EXPECT_EQ(ultimaMensagem_, esperado);
    EXPECT_EQ(tela_.memo(), esperado);
    EXPECT_FALSE(tela_.esperaAberta);
    EXPECT_TRUE(records::emailsPendentes(empresa_->banco()).empty());
    EXPECT_EQ(iniciados_, 0);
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
