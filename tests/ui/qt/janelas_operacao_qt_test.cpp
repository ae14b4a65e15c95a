// Drives the operation windows on the desktop: what the clerk types reaches the operation.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "ui/qt/apoio_qt.h"
#include "ui/qt/janela_inutilizacao_qt.h"
#include "ui/qt/janela_motivo_qt.h"

namespace {

using testing_support::capturar;
using testing_support::controle;
using testing_support::quandoAbrir;

// Fills in the reason window and the number range window by keyboard and checks what aguardar()
// hands back. Each handler set with quandoAbrir runs inside the open dialog and has to close it by
// confirming, searching or pressing Escape, since aguardar() blocks until then. An empty optional
// means that the clerk gave up. Several tests call aguardar() again on the same object, because
// the operation may ask more than once.
class JanelasOperacaoQtTest : public ::testing::Test {
  protected:
    void SetUp() override { testing_support::aplicacaoQt(); }
};

// The number inside legenda is the limit the window applies, and restantes is the caption expected
// after typing.
struct CasoMotivo {
    const char* legenda;
    QString digitado;
    std::string esperado;
    const char* restantes;
};

class MotivoQt : public JanelasOperacaoQtTest, public ::testing::WithParamInterface<CasoMotivo> {};

TEST_P(MotivoQt, LimiteContagemEEnterConfirma) {
    const CasoMotivo caso = GetParam();
    ui::qt::JanelaMotivoQt janela;
    QString titulo, restantes;
    quandoAbrir([&](QWidget& dialogo) {
        titulo = dialogo.windowTitle();
        QPlainTextEdit& memo = controle<QPlainTextEdit>(dialogo, "mmInfCompl");
        EXPECT_TRUE(memo.hasFocus());
        testing_support::digitar(memo, caso.digitado);
        // Read before Return, while the dialog is still open and shows the count for the typed
        // text.
        restantes = controle<QLabel>(dialogo, "lbLrestantes").text();
        capturar(dialogo, "motivo_cancelamento");
        // In a text box Return would normally add a line; here it has to confirm, and the returned
        // reason must have no line break.
        QTest::keyClick(&memo, Qt::Key_Return);
    });
    const auto motivo = janela.aguardar("Informe o Motivo do Cancelamento", caso.legenda);
    ASSERT_TRUE(motivo);
    EXPECT_EQ(*motivo, caso.esperado);
    EXPECT_EQ(titulo, QStringLiteral("Informe o Motivo do Cancelamento"));
    EXPECT_EQ(restantes, QString::fromUtf8(caso.restantes));
}

// The count goes by characters, not bytes: "Erro de digitação no valor" has 26, so 80 - 26 leaves
// 54, although its accented letters take two bytes each in UTF-8. In the second row 50 are typed
// against a limit of 44, which leaves 44 and a count of 0.
INSTANTIATE_TEST_SUITE_P(
    Casos, MotivoQt,
    ::testing::Values(CasoMotivo{"Restam 80 caracteres",
                                 QStringLiteral("Erro de digitação no valor"),
                                 "Erro de digitação no valor", "Restam 54 caracteres"},
                      // Firebird keeps 44: what goes beyond is not taken.
                      CasoMotivo{"Restam 44 caracteres", QString(50, QLatin1Char('x')),
                                 std::string(44, 'x'), "Restam 0 caracteres"}));

TEST_F(JanelasOperacaoQtTest, MotivoFechadoComEscapeNaoDevolveNada) {
    ui::qt::JanelaMotivoQt janela;
    quandoAbrir([](QWidget& dialogo) {
        QTest::keyClicks(&controle<QPlainTextEdit>(dialogo, "mmInfCompl"), QStringLiteral("abc"));
        QTest::keyClick(&dialogo, Qt::Key_Escape);
    });
    // The typed "abc" is discarded: leaving with Escape gives no value at all, not an empty text.
    EXPECT_EQ(janela.aguardar("Informe o Motivo do Cancelamento", "Restam 80 caracteres"),
              std::nullopt);
}

// The operation asks again after a short reason: what was typed is still there to finish.
TEST_F(JanelasOperacaoQtTest, MotivoPedidoDeNovoMantemOTexto) {
    ui::qt::JanelaMotivoQt janela;
    quandoAbrir([](QWidget& dialogo) {
        QPlainTextEdit& memo = controle<QPlainTextEdit>(dialogo, "mmInfCompl");
        QTest::keyClicks(&memo, QStringLiteral("Erro"));
        QTest::keyClick(&memo, Qt::Key_Return);
    });
    ASSERT_EQ(janela.aguardar("T", "Restam 80 caracteres"), std::optional<std::string>("Erro"));
    quandoAbrir([](QWidget& dialogo) {
        QPlainTextEdit& memo = controle<QPlainTextEdit>(dialogo, "mmInfCompl");
        // Only the ending is typed. The result "Erro no frete" needs the old text to be kept and
        // the cursor to stand after it.
        QTest::keyClicks(&memo, QStringLiteral(" no frete"));
        QTest::keyClick(&memo, Qt::Key_Return);
    });
    EXPECT_EQ(janela.aguardar("T", "Restam 80 caracteres"),
              std::optional<std::string>("Erro no frete"));
}

TEST_F(JanelasOperacaoQtTest, InutilizacaoDigitadaComEnterChegaPreenchidaComZeros) {
    ui::qt::JanelaInutilizacaoQt janela;
    QString titulo;
    quandoAbrir([&](QWidget& dialogo) {
        titulo = dialogo.windowTitle();
        QLineEdit& inicial = controle<QLineEdit>(dialogo, "edtCodigoCTeIniEdit");
        EXPECT_TRUE(inicial.hasFocus());
        QTest::keyClicks(&inicial, QStringLiteral("12a"));  // the mask takes digits only
        QTest::keyClick(&inicial, Qt::Key_Return);
        QLineEdit& serie = controle<QLineEdit>(dialogo, "edtSerieIniEdit");
        EXPECT_TRUE(serie.hasFocus());
        // Zeros are added when Return leaves the box: the letter was refused, so "12" becomes
        // "000012".
        EXPECT_EQ(inicial.text(), QStringLiteral("000012"));
        QTest::keyClicks(&serie, QStringLiteral("1"));
        QTest::keyClick(&serie, Qt::Key_Return);
        // The final box starts as the initial one.
        QLineEdit& final = controle<QLineEdit>(dialogo, "edtCodigoCTeFimEdit");
        EXPECT_TRUE(final.hasFocus());
        EXPECT_EQ(final.text(), QStringLiteral("000012"));
        // End clears any selection, so Backspace removes one digit and not the whole number:
        // "000012" becomes "00001", and typing 5 gives "000015".
        QTest::keyClick(&final, Qt::Key_End);
        QTest::keyClick(&final, Qt::Key_Backspace);
        QTest::keyClicks(&final, QStringLiteral("5"));
        QTest::keyClick(&final, Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // final series kept
        QPlainTextEdit& justificativa = controle<QPlainTextEdit>(dialogo, "cxmmJustificativa");
        EXPECT_TRUE(justificativa.hasFocus());
        // Ninety characters are typed and the request carries 80, so the box stops at its limit.
        QTest::keyClicks(&justificativa, QString(90, QLatin1Char('j')));
        capturar(dialogo, "inutilizacao");
        controle<QPushButton>(dialogo, "btnConfirmar").click();
    });
    const auto pedido = janela.aguardar({});
    ASSERT_TRUE(pedido);
    EXPECT_EQ(titulo, QStringLiteral("Inutilizar Numeração de CT-e"));
    EXPECT_EQ(pedido->acao, ui::AcaoInutilizacao::Confirmar);
    EXPECT_EQ(pedido->campos,
              (ui::CamposInutilizacao{"000012", "001", "000015", "001", std::string(80, 'j')}));
}

TEST_F(JanelasOperacaoQtTest, InutilizacaoF8PesquisaDeCadaCaixa) {
    ui::qt::JanelaInutilizacaoQt janela;
    quandoAbrir([](QWidget& dialogo) {
        QTest::keyClick(&controle<QLineEdit>(dialogo, "edtCodigoCTeIniEdit"), Qt::Key_F8);
    });
    // The final boxes are empty, yet F8 returns a request. The justification comes back with it,
    // so the operation can pass it in again when it reopens the window.
    auto pedido = janela.aguardar({"000101", "001", "", "", "motivo"});
    ASSERT_TRUE(pedido);
    EXPECT_EQ(pedido->acao, ui::AcaoInutilizacao::PesquisarInicial);
    EXPECT_EQ(pedido->campos.Justificativa, "motivo");
    // The operation fills the boxes from the search and shows them again.
    quandoAbrir([](QWidget& dialogo) {
        EXPECT_EQ(controle<QLineEdit>(dialogo, "edtCodigoCTeIniEdit").text(),
                  QStringLiteral("000107"));
        // The button beside the box does the same job as F8, and here it belongs to the final
        // code, so the action is PesquisarFinal.
        controle<QToolButton>(dialogo, "edtCodigoCTeFimPesquisa").click();
    });
    pedido = janela.aguardar({"000107", "001", "000107", "001", ""});
    ASSERT_TRUE(pedido);
    EXPECT_EQ(pedido->acao, ui::AcaoInutilizacao::PesquisarFinal);
    // Escape leaves without a request, even though this object has already returned two.
    quandoAbrir([](QWidget& dialogo) { QTest::keyClick(&dialogo, Qt::Key_Escape); });
    EXPECT_EQ(janela.aguardar({}), std::nullopt);
}

}  // namespace
