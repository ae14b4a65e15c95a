// A report mailed from the preview: the window's address check, its refusals with the window
// kept open, the settings looked for in their order, the result texts, and the message that
// reaches a real SMTP server with the exported PDF.

#include <gtest/gtest.h>

#include <sstream>

#include "mail/configuracao_email.h"
#include "operations/envio_email_relatorio.h"
#include "platform/code_page.h"
#include "support/servidor_smtp.h"
#include "support/temp_dir.h"
#include "ui/console/janela_envio_email_console.h"
#include "ui/scripted/scripted_ui.h"

namespace {

using testing_support::gravarArquivo;
using testing_support::PastaTemporaria;

TEST(EmailValidoJanela, AceitaOuRecusa) {
    struct Caso {
        const char* endereco;
        bool aceito;
    };
    for (const Caso& caso :
         {Caso{"", true}, Caso{"fiscal@cliente.com.br", true}, Caso{"joao-silva@cliente.com", true},
          Caso{"semarroba.com", false}, Caso{"sem@ponto", false}, Caso{"@cliente.com", false},
          Caso{"fiscal@cliente.com.", false}, Caso{"fis cal@cliente.com", false},
          Caso{"fiscal@.cliente.com", false}, Caso{"fiscal@-cliente.com", false},
          Caso{"a@b@cliente.com", false}, Caso{"fiscal@cliente..com", false},
          Caso{"_fiscal@cliente.com", false}, Caso{"-fiscal@cliente.com", false},
          Caso{"joão@cliente.com", true}, Caso{"conceição@cliente.com", false},
          Caso{"fiscal;outro@cliente.com", false}, Caso{"fiscal@cliente.com/x", false}}) {
        EXPECT_EQ(operations::emailValidoJanela(caso.endereco), caso.aceito) << caso.endereco;
    }
}

TEST(TextoResultadoEnvio, TresTextos) {
    EXPECT_EQ(operations::textoResultadoEnvio(nullptr), "E-mail enviado com sucesso!");
    const mail::SmtpError login(mail::SmtpFailure::Authentication, "Usuário ou senha recusados");
    EXPECT_EQ(operations::textoResultadoEnvio(&login),
              "Erro na conexão ou autenticação!\r \rVerificar as configurações do E-mail (login e "
              "senha).");
    const mail::SmtpError outra(mail::SmtpFailure::Connection, "Não foi possível conectar");
    EXPECT_EQ(operations::textoResultadoEnvio(&outra),
              "Erro na conexão ou autenticação: Não foi possível conectar");
}

TEST(FontesEnvioDireto, ProgramaAntesDaRaiz) {
    const PastaTemporaria raiz;
    run::ContextoExecucao ctx = run::derivarContexto({"\\QV\\FIRMA01", "1", "101", "001"},
                                                     raiz.str(), raiz.str() + "/QV/CTE/");
    gravarArquivo(raiz.caminho() / "QV" / "QVTALP.ini",
                  "[DEDIDA_CONFIGMAIL]\r\nSMTP=raiz\r\nLOGIN=r@r.com\r\n");
    EXPECT_EQ(operations::configuracaoEnvioDireto(ctx)->SMTP, "raiz");
    gravarArquivo(raiz.caminho() / "QV" / "CTE" / "RARARU.ini",
                  "[CONFIGMAIL]\r\nSMTP=rararu\r\nLOGIN=r@r.com\r\n");
    EXPECT_EQ(operations::configuracaoEnvioDireto(ctx)->SMTP, "rararu");
    gravarArquivo(raiz.caminho() / "QV" / "CTE" / "QVTALP.ini",
                  "[DEDIDA_CONFIGMAIL]\r\nSMTP=programa\r\nLOGIN=p@p.com\r\n");
    // Without a password the program's RARARU.ini is read again.
    EXPECT_EQ(operations::configuracaoEnvioDireto(ctx)->SMTP, "rararu");
}

class EnvioRelatorio : public ::testing::Test {
  protected:
    // The window on a terminal fed with `digitado`; what it printed is in `saida`.
    void executar(const std::string& digitado,
                  std::optional<mail::ConfiguracaoEmail> configuracao) {
        std::istringstream entrada(digitado);
        ui::JanelaEnvioEmailConsole janela(entrada, saida);
        operations::enviarRelatorioPorEmail(
            {.janela = janela,
             .ui = tela.port(),
             .configuracao = [configuracao] { return configuracao; },
             .anexo = (pasta.caminho() / "Relatório.pdf").string(),
             .enviar =
                 [this](const mail::SmtpServer& servidor, const mail::MailMessage& m) {
                     EXPECT_TRUE(tela.esperaAberta);
                     servidores.push_back(servidor);
                     mensagens.push_back(m);
                 }});
    }
    static mail::ConfiguracaoEmail configurado() {
        mail::ConfiguracaoEmail c;
        c.SMTP = "smtp.t.com";
        c.LOGIN = "cte@t.com";
        c.SENHA = "x";
        return c;
    }
    PastaTemporaria pasta;
    ui::ScriptedUi tela;
    std::ostringstream saida;
    std::vector<mail::SmtpServer> servidores;
    std::vector<mail::MailMessage> mensagens;
};

TEST_F(EnvioRelatorio, RecusasMantemAJanelaAberta) {
    // A bad address is refused on leaving the box; a blank recipient and missing settings on
    // "&Enviar"; the window then closes.
    executar("a@b\n-\n\n\nENVIAR\n", std::nullopt);
    EXPECT_NE(saida.str().find("Favor informar um e-mail válido!"), std::string::npos)
        << saida.str();
    EXPECT_NE(saida.str().find("Favor informar o e-mail do destinatário!"), std::string::npos)
        << saida.str();
    EXPECT_TRUE(mensagens.empty());

    std::ostringstream().swap(saida);
    executar("fiscal@cliente.com\n\n\nENVIAR\n", std::nullopt);
    EXPECT_NE(saida.str().find("Favor configurar e-mail e senha!"), std::string::npos)
        << saida.str();
    EXPECT_TRUE(mensagens.empty());
    EXPECT_TRUE(tela.informacoes.empty());
}

TEST_F(EnvioRelatorio, EnviaComOsCamposDaJanela) {
    executar("fiscal@cliente.com\n \nSegue o relatório.\nENVIAR\n", configurado());
    ASSERT_EQ(mensagens.size(), 1u);
    const mail::MailMessage& m = mensagens[0];
    EXPECT_EQ(m.fromAddress, "cte@t.com");
    EXPECT_EQ(m.fromName, "Relatório");
    EXPECT_EQ(m.replyTo, "cte@t.com");
    EXPECT_EQ(m.to, std::vector<std::string>{"fiscal@cliente.com"});
    EXPECT_EQ(m.subject, "Relatório");  // a blank subject
    EXPECT_EQ(m.body, "Segue o relatório.");
    EXPECT_EQ(m.bodyCharset, "iso-8859-1");
    ASSERT_EQ(m.attachments.size(), 1u);
    EXPECT_EQ(m.attachments[0].name, "Relatório.pdf");
    EXPECT_EQ(servidores[0].port, 465);
    EXPECT_EQ(servidores[0].security, mail::SmtpSecurity::ImplicitTls);
    EXPECT_EQ(tela.informacoes, std::vector<std::string>{"E-mail enviado com sucesso!"});
    EXPECT_FALSE(tela.esperaAberta);
}

// The root's QVTALP.ini pointing at the loopback server (not on 465: STARTTLS).
void configurarEmail(const PastaTemporaria& raiz, const testing_support::ServidorSmtp& smtp) {
    const std::string chave = "ChaveDeTesteDoRelatorio-0123456789";
    gravarArquivo(
        raiz.caminho() / "QV" / "QVTALP.ini",
        "[DEDIDA_CONFIGMAIL]\r\nSMTP=127.0.0.1\r\nLOGIN=" +
            std::string(testing_support::ServidorSmtp::kLogin) + "\r\nSENHA=" +
            platform::toUtf8(mail::embaralharSenha(testing_support::ServidorSmtp::kSenha, chave),
                             platform::CodePage::Windows1252) +
            "\r\nCHAVE_SENHA=" + chave + "\r\nPORTA=" + std::to_string(smtp.porta()) +
            "\r\nAUTORIDADES=" + smtp.autoridade() + "\r\n");
}

// Exported, then mailed for real with the settings of the root's QVTALP.ini.
TEST(ExportarRelatorioPorEmail, ChegaAoServidorComOPdf) {
    const testing_support::ServidorSmtp smtp(
        {.starttls = true, .semTls = false, .recusarLogin = false, .recusarDestinatario = ""});
    ASSERT_GT(smtp.porta(), 0) << smtp.erros();
    const PastaTemporaria raiz;
    configurarEmail(raiz, smtp);
    const run::ContextoExecucao ctx = run::derivarContexto({"\\QV\\FIRMA01", "1", "101", "001"},
                                                           raiz.str(), raiz.str() + "/QV/CTE/");
    ui::ScriptedUi tela;
    std::istringstream entrada("fiscal@cliente.com.br\nRelatório de viagem\n\nENVIAR\n");
    std::ostringstream saida;
    ui::JanelaEnvioEmailConsole janela(entrada, saida);
    std::string exportado;
    operations::exportarRelatorioPorEmail(ctx, tela.port(), janela, [&](const std::string& pdf) {
        exportado = pdf;
        gravarArquivo(pdf, "%PDF-1.4 relatorio\n");
    });
    EXPECT_EQ(exportado, (raiz.caminho() / "QV" / "pdf" / "Relatório.pdf").string());
    EXPECT_EQ(tela.informacoes, std::vector<std::string>{"E-mail enviado com sucesso!"})
        << smtp.erros();
    const auto recebidas = smtp.mensagens();
    ASSERT_EQ(recebidas.size(), 1u);
    const std::string lida = testing_support::lerMensagemRecebida(recebidas[0]);
    EXPECT_EQ(lida,
              "Subject: Relatório de viagem\n"
              "From: Relatório <cte@transportes.com.br>\n"
              "Reply-To: cte@transportes.com.br\n"
              "To: fiscal@cliente.com.br\n"
              "anexo: Relatório.pdf application/pdf 19\n"
              "texto: Arquivo em anexo.\n");
}

// The desktop preview's send: the window has already asked, so every refusal and the result come
// back as the text to show; the PDF it attaches is the one the preview wrote where it was told.
TEST(EnvioEmailRelatorioSmtp, RecusasEResultadoComoTexto) {
    operations::EnvioEmailRelatorioSmtp envio;
    EXPECT_THROW(envio.arquivoAnexo(), std::runtime_error) << "fora de uma operação";
    const testing_support::ServidorSmtp smtp(
        {.starttls = true, .semTls = false, .recusarLogin = false, .recusarDestinatario = ""});
    ASSERT_GT(smtp.porta(), 0) << smtp.erros();
    const PastaTemporaria raiz;
    const run::ContextoExecucao ctx = run::derivarContexto({"\\QV\\FIRMA01", "1", "101", "001"},
                                                           raiz.str(), raiz.str() + "/QV/CTE/");
    envio.usar(ctx);
    EXPECT_EQ(envio.enviar({"", "", "texto"}), "Favor informar o e-mail do destinatário!");
    EXPECT_EQ(envio.enviar({"fiscal@@cliente.com.br", "", "texto"}),
              "Favor informar um e-mail válido!");
    EXPECT_EQ(envio.enviar({"fiscal@cliente.com.br", "", "texto"}),
              "Favor configurar e-mail e senha!");
    configurarEmail(raiz, smtp);
    const std::string anexo = envio.arquivoAnexo();
    EXPECT_EQ(anexo, (raiz.caminho() / "QV" / "pdf" / "Relatório.pdf").string());
    gravarArquivo(anexo, "%PDF-1.4 relatorio\n");
    EXPECT_EQ(envio.enviar({"fiscal@cliente.com.br", "", "Segue o relatório."}),
              "E-mail enviado com sucesso!")
        << smtp.erros();
    const auto recebidas = smtp.mensagens();
    ASSERT_EQ(recebidas.size(), 1u);
    EXPECT_NE(testing_support::lerMensagemRecebida(recebidas[0]).find("Subject: Relatório\n"),
              std::string::npos);
}

}  // namespace
