// Drives the configuration dialog: what is typed is what the operation gets to write.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include "ui/qt/apoio_qt.h"
#include "ui/qt/janela_configuracao_qt.h"

namespace {

using testing_support::capturar;
using testing_support::controle;
using testing_support::quandoAbrir;

// Fills in the configuration dialog as a user would and checks the values that come back to the
// caller. The call aguardar blocks while the dialog is open, so quandoAbrir registers the typing
// first and the results are checked afterwards. The caller supplies two functions: one picks a
// certificate, the other may refuse the value of a box with a message. Saving returns the fields
// as they stand on screen, while leaving through the close button returns no value.
class ConfiguracaoQt : public ::testing::Test {
  protected:
    void SetUp() override { testing_support::aplicacaoQt(); }

    // The old password shows that typing replaces it, and the unset DacteLote must come back unset
    // rather than turned into some default.
    const ui::CamposConfiguracao iniciais{.Certificado = "1A2B",
                                          .ProxyHost = "",
                                          .ProxyPorta = "",
                                          .ProxyUsuario = "",
                                          .ProxySenha = "antiga",
                                          .DacteLote = std::nullopt,
                                          .TipoDACTe = 0,
                                          .NumCopias = "1",
                                          .ExibirInformacoesAutorizacao = false};
    ui::qt::JanelaConfiguracaoQt janela;
    // An empty result accepts the value; a text would refuse it and be shown to the user.
    const ui::RecusaDoCampo semRecusa = [](ui::CampoConfiguracao, std::string_view) {
        return std::optional<std::string>();
    };
};

TEST_F(ConfiguracaoQt, DigitadoComEnterEGravado) {
    // These are filled inside the callback, where the dialog can be reached, and compared after
    // aguardar has returned.
    QString titulo, versao;
    QSize tamanho;
    quandoAbrir([&](QWidget& dialogo) {
        titulo = dialogo.windowTitle();
        tamanho = dialogo.size();
        versao = controle<QLabel>(dialogo, "lblVersaoCTe").text();
        // The click calls the picker passed to aguardar below, and its result replaces the initial
        // 1A2B.
        controle<QToolButton>(dialogo, "btnCertificado").click();  // picks "9F8E"
        QLineEdit& certificado = controle<QLineEdit>(dialogo, "edtCertificado");
        // Return moves to the next box instead of saving, so the text typed into the focused
        // widget lands in the host, port and user boxes in turn.
        QTest::keyClick(&certificado, Qt::Key_Return);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("proxy.serraazul"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // The letter is dropped and input stops at the fifth digit: 31a28999 leaves 31289.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("31a28999"));  // digits, 5
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("frete"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QLineEdit& senha = controle<QLineEdit>(dialogo, "edtProxySenha");
        EXPECT_EQ(senha.echoMode(), QLineEdit::Password);
        // Selecting everything first makes the typed password replace the old one instead of being
        // added to it.
        senha.selectAll();
        QTest::keyClicks(&senha, QStringLiteral("S3nh@Forte"));
        controle<QRadioButton>(dialogo, "rgRadioTipoDACTe1").click();
        QLineEdit& copias = controle<QLineEdit>(dialogo, "edtNumCopias");
        copias.clear();
        // From 1x23 the x is dropped and the 3 no longer fits, which leaves 12.
        QTest::keyClicks(&copias, QStringLiteral("1x23"));  // digits only, two at most
        controle<QCheckBox>(dialogo, "ckbInformcoesAutoricacao").click();
        capturar(dialogo, "configuracao");
        // Alt+G saves, which ends the dialog and lets aguardar return.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_G, Qt::AltModifier);
    });
    const auto gravado = janela.aguardar(
        iniciais, "Versão : 1.0.0.0", [] { return "9F8E"; }, semRecusa);
    ASSERT_TRUE(gravado);
    EXPECT_EQ(titulo, QStringLiteral("Configuração Conhecimento Transporte Eletrônico - CTe"));
    EXPECT_EQ(tamanho, QSize(810, 610));
    EXPECT_EQ(versao, QStringLiteral("Versão : 1.0.0.0"));
    EXPECT_EQ(gravado->Certificado, "9F8E");
    EXPECT_EQ(gravado->ProxyHost, "proxy.serraazul");
    EXPECT_EQ(gravado->ProxyPorta, "31289");
    EXPECT_EQ(gravado->ProxyUsuario, "frete");
    EXPECT_EQ(gravado->ProxySenha, "S3nh@Forte");
    EXPECT_EQ(gravado->DacteLote, std::nullopt);  // nobody chose it
    EXPECT_EQ(gravado->TipoDACTe, 1);
    EXPECT_EQ(gravado->NumCopias, "12");
    EXPECT_TRUE(gravado->ExibirInformacoesAutorizacao);
}

// A refused box is told and keeps the dialog open; Fechar then writes nothing.
TEST_F(ConfiguracaoQt, RecusaMantemAbertoEFecharNaoDevolveNada) {
    // Records each box in the order it is checked, so the test can see where the checking ended.
    std::vector<ui::CampoConfiguracao> verificados;
    const ui::RecusaDoCampo recusa = [&](ui::CampoConfiguracao campo, std::string_view valor) {
        verificados.push_back(campo);
        return campo == ui::CampoConfiguracao::ProxyUsuario && valor == "ruim"
                   ? std::optional<std::string>("O campo \"Usuário:\" não aceita isso.")
                   : std::nullopt;
    };
    QString aviso;
    bool focoNoUsuario = false;
    quandoAbrir([&](QWidget& dialogo) {
        QTest::keyClicks(&controle<QLineEdit>(dialogo, "edtProxyUser"), QStringLiteral("ruim"));
        // This must be registered before the click on save, because that click blocks while the
        // message box is open. No event is processed between the two, so the poll finds the
        // message box and not the dialog that was already open.
        quandoAbrir([&](QWidget& caixa) {
            aviso = controle<QLabel>(caixa, "lblMensagem").text();
            QTest::keyClick(&caixa, Qt::Key_Return);
            // The delay lets the message box close and the focus return to the dialog before the
            // focus is looked at. Pressing btn2 then ends aguardar without a result.
            QTimer::singleShot(20, [&dialogo, &focoNoUsuario] {
                focoNoUsuario =
                    dialogo.focusWidget() == &controle<QLineEdit>(dialogo, "edtProxyUser");
                controle<QPushButton>(dialogo, "btn2").click();
            });
        });
        controle<QPushButton>(dialogo, "btnGravar").click();
    });
    // The certificate picker is left empty because this test never presses the certificate button.
    EXPECT_EQ(janela.aguardar(iniciais, "v", {}, recusa), std::nullopt);
    EXPECT_EQ(aviso, QStringLiteral("O campo \"Usuário:\" não aceita isso."));
    EXPECT_TRUE(focoNoUsuario);
    // The last box checked is the refused one, so nothing was checked after the refusal or on
    // closing.
    EXPECT_EQ(verificados.back(), ui::CampoConfiguracao::ProxyUsuario);
}

}  // namespace
