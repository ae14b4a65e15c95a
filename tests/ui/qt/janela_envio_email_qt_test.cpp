// Drives "Enviar E-mail": its address check, its defaults and what reaches the send.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "report/pdf_export.h"
#include "support/temp_dir.h"
#include "ui/qt/apoio_qt.h"
#include "ui/qt/janela_envio_email_qt.h"
#include "ui/qt/janela_visualizacao_qt.h"

namespace {

using testing_support::capturar;
using testing_support::controle;
using testing_support::quandoAbrir;

// Checks the e-mail window from three sides: which addresses it accepts, what it fills in or cuts
// by itself, and how the print preview uses it. The window blocks while it is open, so quandoAbrir
// registers the user's steps first, with nested calls for the message boxes that open on top. From
// the preview, the report is exported to the attachment path, the window collects the message, the
// send object receives it and its answer is shown in a box. A fake send object stands in for the
// mail, so nothing leaves the test.
TEST(EmailNaJanela, EnderecosAceitosERecusados) {
    struct Caso {
        const char* endereco;
        bool aceito;
    };
    // An empty address passes here because a missing recipient is reported separately when
    // sending. The accepted addresses have a dot in the domain, and dots at the edge of either
    // part or two in a row are refused. Both accented addresses contain ã, but the one that also
    // has ç is refused.
    const Caso casos[] = {
        {"", true},
        {"frete@serraazul.com.br", true},
        {"frete.sp-2@serra-azul.com", true},
        {"frete", false},
        {"frete@serraazul", false},
        {"@serraazul.com", false},
        {"frete@serraazul.com.", false},
        {"frete @serraazul.com", false},
        {"frete@.serraazul.com", false},
        {"frete.@serraazul.com", false},
        {"frete@-serraazul.com", false},
        {"frete@@serraazul.com", false},
        {"frete@a@serraazul.com", false},
        {"fre..te@serraazul.com", false},
        {".frete@serraazul.com", false},
        {"_frete@serraazul.com", false},
        {"-frete@serraazul.com", false},
        {"frete;sac@serraazul.com", false},
        {"joão@serraazul.com", true},
        {"conceição@serraazul.com", false},
    };
    for (const Caso& caso : casos) {
        // The accented addresses are UTF-8 in the source, so they are decoded as such before the
        // check.
        EXPECT_EQ(ui::qt::emailAceitoNaJanela(QString::fromUtf8(caso.endereco)), caso.aceito)
            << caso.endereco;
    }
}

class EnvioEmailQt : public ::testing::Test {
  protected:
    void SetUp() override { testing_support::aplicacaoQt(); }
};

TEST_F(EnvioEmailQt, PadroesDestinatarioObrigatorioEAssuntoEmBranco) {
    ui::qt::JanelaEnvioEmailQt janela;
    QString aviso;
    quandoAbrir([&](QWidget& dialogo) {
        EXPECT_EQ(dialogo.windowTitle(), QStringLiteral("Enviar E-mail"));
        EXPECT_EQ(dialogo.size(), QSize(600, 400));
        EXPECT_EQ(controle<QLineEdit>(dialogo, "edtAssunto").text(), QStringLiteral("Relatório"));
        EXPECT_EQ(controle<QPlainTextEdit>(dialogo, "memoTexto").toPlainText(),
                  QStringLiteral("Arquivo em anexo."));
        QComboBox& formato = controle<QComboBox>(dialogo, "cbbExportar");
        // The format is shown but cannot be changed: PDF is the only choice here.
        EXPECT_FALSE(formato.isEnabled());
        EXPECT_EQ(formato.currentText(), QStringLiteral("Arquivo PDF"));
        EXPECT_EQ(controle<QLineEdit>(dialogo, "edtEmailDest").toolTip(),
                  QStringLiteral("E-mail do destinatário."));
        capturar(dialogo, "envio_email");
        // Registered before the click below, which blocks while the warning box is open. That
        // first click comes with the recipient still empty.
        quandoAbrir([&](QWidget& caixa) {
            aviso = controle<QLabel>(caixa, "lblMensagem").text();
            QTest::keyClick(&caixa, Qt::Key_Return);
            // Runs after the warning has closed. The window is still open, so the same dialog can
            // be completed and sent on a second click.
            QTimer::singleShot(20, [&dialogo] {
                QTest::keyClicks(&controle<QLineEdit>(dialogo, "edtEmailDest"),
                                 QStringLiteral("sac@cliente.com.br"));
                // A subject left blank is not sent blank: it comes back as the default
                // "Relatório".
                controle<QLineEdit>(dialogo, "edtAssunto").clear();
                QPlainTextEdit& texto = controle<QPlainTextEdit>(dialogo, "memoTexto");
                // The text is 320 characters long and 300 of them reach the result, so the excess
                // is cut without a message.
                texto.setPlainText(QString(320, QLatin1Char('t')));
                controle<QPushButton>(dialogo, "btnEnviar").click();
            });
        });
        controle<QPushButton>(dialogo, "btnEnviar").click();
    });
    const auto email = janela.aguardar();
    EXPECT_EQ(aviso, QStringLiteral("Favor informar o e-mail do destinatário!"));
    ASSERT_TRUE(email);
    EXPECT_EQ(email->destinatario, "sac@cliente.com.br");
    EXPECT_EQ(email->assunto, "Relatório");
    EXPECT_EQ(email->texto, std::string(300, 't'));
}

// The PDF is written where the mail wants it before the window opens; the result is told.
TEST_F(EnvioEmailQt, BotaoDaVisualizacaoExportaAbreEEnvia) {
    // Stands in for the mail: arquivoAnexo names the file to write, enviar keeps each message for
    // the checks and returns the text the user is told.
    struct EnvioFalso final : ui::EnvioEmailRelatorio {
        std::filesystem::path anexo;
        bool pdfAntesDaJanela = false;
        std::vector<ui::EmailRelatorio> enviados;
        std::string arquivoAnexo() override { return anexo.string(); }
        std::string enviar(const ui::EmailRelatorio& email) override {
            enviados.push_back(email);
            return "E-mail enviado com sucesso!";
        }
    };
    testing_support::PastaTemporaria pasta;
    EnvioFalso envio;
    envio.anexo = pasta.caminho() / "Relatório.pdf";
    ui::qt::SaidasVisualizacao saidas;
    // The preview is given only a pointer, so envio is declared before it and outlives it. Setting
    // this pointer is also what makes the e-mail button appear.
    saidas.email = &envio;
    saidas.exportarPdf = [](const report::PreparedReport& paginas, const std::string& arquivo,
                            const std::string& titulo) {
        report::exportPdf(paginas, arquivo, {titulo, titulo, titulo, titulo, titulo});
    };
    report::PreparedReport relatorio;
    // One blank page is enough for the export to write a file.
    relatorio.pages.emplace_back();
    ui::qt::DialogoVisualizacaoQt preview(relatorio, QStringLiteral("Relatório de Viagem"), saidas);
    QString resultado;
    quandoAbrir([&](QWidget& janela) {
        // This runs as soon as the e-mail window is open, before anything is typed, so a file
        // found here was exported before the window opened.
        envio.pdfAntesDaJanela = std::filesystem::exists(envio.anexo);
        QTest::keyClicks(&controle<QLineEdit>(janela, "edtEmailDest"),
                         QStringLiteral("sac@cliente.com.br"));
        quandoAbrir([&](QWidget& caixa) {
            resultado = controle<QLabel>(caixa, "lblMensagem").text();
            QTest::keyClick(&caixa, Qt::Key_Return);
        });
        controle<QPushButton>(janela, "btnEnviar").click();
    });
    QPushButton& botao = controle<QPushButton>(preview, "btnEmail");
    // The preview is never shown in this test, so isVisible would be false; isVisibleTo tells
    // whether the button would appear along with its window.
    EXPECT_TRUE(botao.isVisibleTo(&preview));
    // The click returns only after the e-mail window and the result box have closed, so the checks
    // below see the finished send.
    botao.click();
    EXPECT_TRUE(envio.pdfAntesDaJanela);
    ASSERT_EQ(envio.enviados.size(), 1u);
    EXPECT_EQ(envio.enviados[0].destinatario, "sac@cliente.com.br");
    EXPECT_EQ(resultado, QStringLiteral("E-mail enviado com sucesso!"));
}

}  // namespace
