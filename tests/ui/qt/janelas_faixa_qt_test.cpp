// Drives the range and filter windows (regeneration, protocol consultation, lot send, reprint).
#include <gtest/gtest.h>

#include <unistd.h>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "ui/qt/apoio_qt.h"
#include "ui/qt/janelas_faixa_qt.h"
#include "ui/qt/navegador_desktop.h"

namespace {

using testing_support::capturar;
using testing_support::controle;
using testing_support::quandoAbrir;

// Types into the range and filter windows as a clerk would, then checks the request that
// aguardar() returns: an action plus the contents of the boxes. A handler set with quandoAbrir
// works the dialog while aguardar() blocks, and it must press something that ends the wait. One
// window object can be asked again with new values, which is how a search returns to the same
// form. The last test is apart from the windows: it puts a script of its own in front of the PATH
// and checks what abrirComXdgOpen passes to it.
class JanelasFaixaQt : public ::testing::Test {
  protected:
    void SetUp() override { testing_support::aplicacaoQt(); }
};

// Builds the control name from the box name, so "edtCodCTeIni" finds "edtCodCTeIniEdit"; the
// search button of a box ends in "Pesquisa" instead. The temporary string lives until the call
// returns, and the reference handed back is to the widget.
QLineEdit& caixa(QWidget& janela, const char* nome) {
    return controle<QLineEdit>(janela, (std::string(nome) + "Edit").c_str());
}

TEST_F(JanelasFaixaQt, EnvioLoteDigitadoSemVisualizarDACTE) {
    ui::qt::JanelaEnvioLoteQt janela;
    QString titulo;
    quandoAbrir([&](QWidget& dialogo) {
        titulo = dialogo.windowTitle();
        QTest::keyClicks(&caixa(dialogo, "edtCodCTeIni"), QStringLiteral("101"));
        QTest::keyClick(&caixa(dialogo, "edtCodCTeIni"), Qt::Key_Return);
        // Return moved the focus on, so the next keys go to the focused widget. This checks the
        // order of the boxes: initial, final, series, then the Sim option.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("105"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_TRUE(controle<QRadioButton>(dialogo, "rbSim").hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::AltModifier);
        QTest::qWait(150);  // a mnemonic clicks with a short animation
        EXPECT_TRUE(controle<QRadioButton>(dialogo, "rbNao").isChecked());
        capturar(dialogo, "envio_lote");
        controle<QPushButton>(dialogo, "btnConfirma").click();
    });
    const auto pedido = janela.aguardar({});
    ASSERT_TRUE(pedido);
    EXPECT_EQ(titulo, QStringLiteral("Enviar CT-e em Lote"));
    EXPECT_EQ(pedido->acao, ui::AcaoEnvioLote::ConfirmarSemVisualizar);
    // The boxes pad with zeros to their own width: 101 becomes "000101" and 1 becomes "001".
    EXPECT_EQ(pedido->campos, (ui::FiltrosEnvioLote{"000101", "000105", "001"}));
}

TEST_F(JanelasFaixaQt, EnvioLoteVisualizaPorPadraoEPesquisaComF8) {
    ui::qt::JanelaEnvioLoteQt janela;
    quandoAbrir(
        [](QWidget& dialogo) { QTest::keyClick(&caixa(dialogo, "edtCodCteFim"), Qt::Key_F8); });
    // The final box is empty and the request still comes back: a search does not need the range to
    // be complete.
    auto pedido = janela.aguardar({"000101", "", "001"});
    ASSERT_TRUE(pedido);
    EXPECT_EQ(pedido->acao, ui::AcaoEnvioLote::PesquisarFinal);
    // No option is touched this time, so confirming shows that viewing is what the window starts
    // with.
    quandoAbrir([](QWidget& dialogo) { controle<QPushButton>(dialogo, "btnConfirma").click(); });
    pedido = janela.aguardar({"000101", "000101", "001"});
    ASSERT_TRUE(pedido);
    EXPECT_EQ(pedido->acao, ui::AcaoEnvioLote::ConfirmarVisualizando);
}

TEST_F(JanelasFaixaQt, RegeracaoComONumeroDaExecucaoSoConfirma) {
    ui::qt::JanelaRegeracaoQt janela;
    quandoAbrir([](QWidget& dialogo) {
        capturar(dialogo, "regeracao");
        // With the four boxes filled by the caller, the focus starts on the confirm button and one
        // Return is enough. The second call passes empty boxes, and the focus then starts in the
        // first one.
        EXPECT_TRUE(controle<QPushButton>(dialogo, "btnConfirma").hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    const auto pedido = janela.aguardar({"000101", "001", "000101", "001"});
    ASSERT_TRUE(pedido);
    EXPECT_EQ(pedido->acao, ui::AcaoRegeracao::Confirmar);
    EXPECT_EQ(pedido->campos, (ui::CamposRegeracao{"000101", "001", "000101", "001"}));
    quandoAbrir([](QWidget& dialogo) {
        EXPECT_TRUE(caixa(dialogo, "edtCodigoCTeIni").hasFocus());
        controle<QToolButton>(dialogo, "edtCodigoCTeIniPesquisa").click();
    });
    EXPECT_EQ(janela.aguardar({})->acao, ui::AcaoRegeracao::PesquisarInicial);
}

// Leaving a box tells the operation, which may change the boxes and send the focus back.
TEST_F(JanelasFaixaQt, ReimpressaoAvisaAOperacaoAoSairDeCadaCaixa) {
    ui::qt::JanelaReimpressaoLoteQt janela;
    std::vector<std::size_t> saidas;
    // Receives the filters by reference, so what it writes appears in the boxes, and the index of
    // the box just left. It returns the index of the box that must get the focus, or nullopt to
    // let it move on.
    const ui::SaidaDoFiltro aoSair = [&](ui::FiltrosReimpressao& filtros,
                                         std::size_t indice) -> std::optional<std::size_t> {
        saidas.push_back(indice);
        if (indice == 0) {
            filtros.DataFin = "31/01/2027";  // the last day of the initial date's month
        }
        // Comparing text gives the numeric order here because both codes are padded to six digits:
        // "000100" comes before "000200". Index 2 is the initial code.
        if (indice == 3 && filtros.CodCTeFim < filtros.CodCTeIni) {
            return 2;
        }
        return std::nullopt;
    };
    quandoAbrir([&](QWidget& dialogo) {
        // The trailing x must not be taken: the request below carries "05/01/2027".
        QTest::keyClicks(&caixa(dialogo, "edtDataIni"), QStringLiteral("05/01/2027x"));
        QTest::keyClick(&caixa(dialogo, "edtDataIni"), Qt::Key_Return);
        // Lets pending events run, so the date written by the callback is in the box before it is
        // read.
        QTest::qWait(20);
        EXPECT_EQ(caixa(dialogo, "edtDataFin").text(), QStringLiteral("31/01/2027"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("200"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("100"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::qWait(20);
        EXPECT_TRUE(caixa(dialogo, "edtCodCTeIni").hasFocus());
        capturar(dialogo, "reimpressao_lote");
        // Confirming works although the final code is below the initial one. The callback only
        // moves the focus; it does not block the request.
        controle<QPushButton>(dialogo, "btnConfirma").click();
    });
    const auto pedido = janela.aguardar({}, aoSair);
    ASSERT_TRUE(pedido);
    EXPECT_EQ(pedido->acao, ui::AcaoReimpressao::Confirmar);
    EXPECT_EQ(pedido->campos,
              (ui::FiltrosReimpressao{"05/01/2027", "31/01/2027", "000200", "000100"}));
    // Moving the focus back and confirming may report further exits, so only the first four are
    // compared, in the order of the boxes.
    ASSERT_GE(saidas.size(), 4u);
    EXPECT_EQ(std::vector<std::size_t>(saidas.begin(), saidas.begin() + 4),
              (std::vector<std::size_t>{0, 1, 2, 3}));
}

TEST_F(JanelasFaixaQt, ConsultaProtocoloAbrePortalSemShellEGuardaAChave) {
    std::vector<std::string> abertos;
    // This opener records the address and reports success, so the test starts no browser.
    ui::qt::JanelaConsultaProtocoloQt janela([&](const std::string& endereco) {
        abertos.push_back(endereco);
        return true;
    });
    janela.abrir("/empresa/CTe/XML/");
    janela.abrirPortal("http://portal/consulta.aspx?tipoConsulta=completa",
                       "35270123456789000195570010000001011000001015", "/empresa/CTe/XML/");
    // The address is opened exactly as given and the key is not added to it. The key goes to the
    // clipboard, ready to be pasted into the portal's page.
    ASSERT_EQ(abertos,
              std::vector<std::string>{"http://portal/consulta.aspx?tipoConsulta=completa"});
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("35270123456789000195570010000001011000001015"));
    quandoAbrir([](QWidget& dialogo) {
        EXPECT_EQ(controle<QLabel>(dialogo, "lblAviso").text(),
                  QStringLiteral("Para impressão do DACTE salvar o XML no diretório: "
                                 "/empresa/CTe/XML/"));
        EXPECT_TRUE(controle<QLabel>(dialogo, "lblChave")
                        .text()
                        .contains(QStringLiteral("35270123456789000195570010000001011000001015")));
        capturar(dialogo, "consulta_protocolo");
        QTest::keyClicks(&caixa(dialogo, "edtCodigoCTe"), QStringLiteral("101"));
        QTest::keyClick(&caixa(dialogo, "edtCodigoCTe"), Qt::Key_Return);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        controle<QPushButton>(dialogo, "btnDACTE").click();
    });
    const auto pedido = janela.aguardar({});
    ASSERT_TRUE(pedido);
    EXPECT_EQ(pedido->acao, ui::AcaoConsultaProtocolo::DACTe);
    EXPECT_EQ(pedido->campos, (ui::CamposConsultaProtocolo{"000101", "001"}));
}

}  // namespace

namespace {

// The address reaches the opener as one argument, untouched: no shell reads it.
TEST(NavegadorDesktop, XdgOpenRecebeOEnderecoComoUmArgumento) {
    namespace fs = std::filesystem;
    // The process id in the name keeps test runs at the same time from sharing a folder.
    const fs::path pasta = fs::temp_directory_path() / ("xdg-open-" + std::to_string(::getpid()));
    fs::create_directories(pasta);
    const fs::path registro = pasta / "argumentos";
    {
        // The inner block closes the stream, so the script is complete on disk before it is made
        // executable and run.
        std::ofstream script(pasta / "xdg-open");
        // The shell's printf repeats its format for each argument, so the file gets the argument
        // count and then every argument, each followed by a bar. One untouched address gives
        // "1|address|"; a split one would start with a higher number.
        script << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" << registro.string() << "'\n";
    }
    fs::permissions(pasta / "xdg-open", fs::perms::owner_all);
    const std::string caminhoAntigo = std::getenv("PATH");
    // The folder goes in front of the old PATH, so this xdg-open is found before an installed one,
    // while the script can still find other programs.
    setenv("PATH", (pasta.string() + ":" + caminhoAntigo).c_str(), 1);
    // The &, $( ) and ; would all be acted on by a shell, so any shell in between would change the
    // recorded text.
    const std::string endereco = "http://portal/c.aspx?a=1&b=$(touch x);echo y";
    const bool aberto = ui::qt::abrirComXdgOpen(endereco);
    // Restored before the assertion, which leaves the function when it fails and would otherwise
    // pass the changed PATH on to later tests.
    setenv("PATH", caminhoAntigo.c_str(), 1);
    ASSERT_TRUE(aberto);
    std::string lido;
    // The script may still be running when the call returns, so its file is polled every 10 ms,
    // for about two seconds at most.
    for (int i = 0; i < 200 && lido.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream arquivo(registro);
        std::getline(arquivo, lido);
    }
    EXPECT_EQ(lido, "1|" + endereco + "|");
    fs::remove_all(pasta);
}

}  // namespace
