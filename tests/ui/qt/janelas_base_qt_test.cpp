// Drives the desktop's base windows: main window, message, waiting and selection windows.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <atomic>
#include <thread>

#include "ui/qt/aplicacao_desktop.h"
#include "ui/qt/apoio_qt.h"
#include "ui/qt/janela_mensagem_qt.h"
#include "ui/qt/qt_ui.h"
#include "ui/qt/texto_qt.h"

namespace {

using testing_support::capturar;
using testing_support::controle;
using testing_support::quandoAbrir;

// Shows real windows on the desktop and compares their widgets with the text and flags handed in.
// Tests build a ui::qt::QtUi, fill it and read the result through janelaPrincipal() or
// janelaAguarde(), or construct JanelaMensagemQt directly when they need the window without a
// blocking call. A call that blocks for an answer needs its quandoAbrir handler to press the key
// from inside the open window. SetUp runs aplicacaoQt() first, because Qt cannot build a widget
// before its application object exists. The TextoQt test needs no fixture, since it only converts
// strings.
class JanelasBaseQt : public ::testing::Test {
  protected:
    void SetUp() override { testing_support::aplicacaoQt(); }
};

TEST_F(JanelasBaseQt, JanelaPrincipalTemTituloTamanhoPaginasEBotoes) {
    ui::qt::QtUi ui;
    ui.definirTitulo("QV CTe - Versão: 1.2.3.4");
    // The text carries a leading space, CR LF pairs and two closing breaks on purpose. The memo
    // must keep the space, turn each CR LF into one LF and end with a single break instead of two.
    ui.adicionarMemo(" \r\nRejeição: Duplicidade de CT-e\r\n\r\n");
    // A lone CR inside the caption stands for a line break; the button must show it as LF, giving
    // a caption of two lines.
    ui.botaoVisualizar(true, "&Visualizar\rDACTe");
    // The callback supplies the date text and a flag. With true the date label must get a style
    // sheet that sets a colour; the test with false expects an empty style sheet.
    ui.informarVencimento([] { return ui::qt::VencimentoCertificado{"10/01/2027", true}; });
    ui.mostrar();
    ui::qt::JanelaPrincipalQt& janela = ui.janelaPrincipal();
    // show() returns before the window is on the screen, so the size and visibility checks and the
    // capture wait for the exposure.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    capturar(janela, "principal");

    EXPECT_EQ(janela.windowTitle(), QStringLiteral("QV CTe - Versão: 1.2.3.4"));
    EXPECT_EQ(janela.size(), QSize(800, 600));
    EXPECT_EQ(janela.memo().toPlainText(), QStringLiteral(" \nRejeição: Duplicidade de CT-e\n"));
    EXPECT_EQ(ui.memo(), " \nRejeição: Duplicidade de CT-e\n");
    QTabWidget& paginas = janela.paginas();
    ASSERT_EQ(paginas.count(), 4);
    EXPECT_EQ(paginas.tabText(0), QStringLiteral("Mensagem"));
    EXPECT_FALSE(paginas.isTabVisible(1));  // "Retorno WS"
    EXPECT_TRUE(paginas.isTabVisible(2));   // "XML Enviado"
    EXPECT_FALSE(paginas.isTabVisible(3));  // "XML Retorno" only for the consultations
    // The window is already open here, so this checks that a page can be revealed later and not
    // only before mostrar().
    ui.definirPaginaVisivel(ui::PaginaXml::XmlRetorno, true);
    EXPECT_TRUE(paginas.isTabVisible(3));
    EXPECT_EQ(janela.botaoVisualizar().text(), QStringLiteral("&Visualizar\nDACTe"));
    EXPECT_TRUE(janela.botaoVisualizar().isVisible());
    EXPECT_EQ(janela.dataCertificado().text(), QStringLiteral("10/01/2027"));
    EXPECT_TRUE(janela.dataCertificado().styleSheet().contains(QStringLiteral("color")));
    ui.botaoVisualizar(false, "");
    EXPECT_FALSE(janela.botaoVisualizar().isVisible());
    janela.close();
}

// What the operation hands over reaches its page read-only, indented when it is XML and as
// received when it is not.
TEST_F(JanelasBaseQt, PaginasXmlMostramOQueAOperacaoEntregou) {
    // One row of the table. The tab index stands beside the page value so that the mapping from
    // page to tab is checked as well as the text.
    struct Caso {
        ui::PaginaXml pagina;
        int aba;
        std::string recebido;
        QString mostrado;
    };
    // The first three rows are well-formed: the declaration goes, blanks between elements go, each
    // level is indented by two spaces, namespaces stay where they were, an empty element stays
    // self-closed and a line break ends the text. The last two are an unclosed element and plain
    // text, which must come out exactly as they went in, with no added break.
    const Caso casos[] = {
        {ui::PaginaXml::XmlEnviado, 2,
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><CTe><infCTe Id=\"CTe1\"><ide>"
         "<cUF>35</cUF></ide></infCTe></CTe>",
         QStringLiteral("<CTe>\n  <infCTe Id=\"CTe1\">\n    <ide>\n      <cUF>35</cUF>\n"
                        "    </ide>\n  </infCTe>\n</CTe>\n")},
        {ui::PaginaXml::XmlRetorno, 3, "<retConsSitCTe>\n\n<cStat>100</cStat> </retConsSitCTe>",
         QStringLiteral("<retConsSitCTe>\n  <cStat>100</cStat>\n</retConsSitCTe>\n")},
        {ui::PaginaXml::XmlEnviado, 2,
         "<cteProc xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"3.00\"><CTe>"
         "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"/></CTe></cteProc>",
         QStringLiteral("<cteProc xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"3.00\">\n"
                        "  <CTe>\n    <Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"/>\n"
                        "  </CTe>\n</cteProc>\n")},
        {ui::PaginaXml::RetornoWs, 1, "<soap:Envelope><semFim>",
         QStringLiteral("<soap:Envelope><semFim>")},
        {ui::PaginaXml::XmlRetorno, 3, "Situação: sem resposta",
         QStringLiteral("Situação: sem resposta")},
    };
    for (const Caso& caso : casos) {
        // A new QtUi for each row keeps content and tab visibility from passing from one case to
        // the next.
        ui::qt::QtUi ui;
        ui.definirPaginaVisivel(ui::PaginaXml::XmlRetorno, true);
        // Content is handed over before mostrar(), so the window must keep it and have it ready
        // when it appears.
        ui.mostrarConteudo(caso.pagina, caso.recebido);
        ui.mostrar();
        ui::qt::JanelaPrincipalQt& janela = ui.janelaPrincipal();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
        QPlainTextEdit& visor = janela.pagina(caso.pagina);
        EXPECT_EQ(visor.toPlainText(), caso.mostrado) << caso.recebido;
        EXPECT_TRUE(visor.isReadOnly());
        // Compares addresses, not text: the viewer returned for the page must be the very widget
        // that sits at that tab index.
        EXPECT_EQ(janela.paginas().widget(caso.aba), &visor);
        if (caso.pagina == ui::PaginaXml::XmlEnviado) {
            // The page is brought to the front first, otherwise the capture would show whichever
            // tab was current.
            janela.paginas().setCurrentIndex(caso.aba);
            capturar(janela, "principal_xml_enviado");
        }
        janela.close();
    }
}

// The operation hides what was sent and answered after a failure; the consultation's answer
// page keeps what start-up made of it, and content given to a hidden page does not show it.
TEST_F(JanelasBaseQt, PaginasOcultadasPelaOperacaoSomemDaJanela) {
    ui::qt::QtUi ui;
    // Both pages are opened explicitly, so tab 1 being hidden further down proves that the hiding
    // call did it, and tab 3 staying visible proves that the same call left it alone.
    ui.definirPaginaVisivel(ui::PaginaXml::XmlRetorno, true);
    ui.definirPaginaVisivel(ui::PaginaXml::RetornoWs, true);
    ui.mostrar();
    ui::qt::JanelaPrincipalQt& janela = ui.janelaPrincipal();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    QTabWidget& paginas = janela.paginas();
    EXPECT_TRUE(paginas.isTabVisible(1));
    EXPECT_TRUE(paginas.isTabVisible(2));

    ui::ocultarPaginasDoEnvio(ui);
    ui.mostrarConteudo(ui::PaginaXml::XmlEnviado, "<CTe/>");
    EXPECT_FALSE(paginas.isTabVisible(1));  // "Retorno WS"
    EXPECT_FALSE(paginas.isTabVisible(2));  // "XML Enviado"
    EXPECT_TRUE(paginas.isTabVisible(3));   // "XML Retorno"
    EXPECT_EQ(janela.pagina(ui::PaginaXml::XmlEnviado).toPlainText(), QStringLiteral("<CTe/>\n"));
    capturar(janela, "principal_falha_consulta");

    // With tabs 1 and 2 already hidden, hiding tab 3 leaves only the message page, so the current
    // index must be 0 and not a page that can no longer be seen.
    ui.definirPaginaVisivel(ui::PaginaXml::XmlRetorno, false);
    EXPECT_FALSE(paginas.isTabVisible(3));
    EXPECT_EQ(paginas.currentIndex(), 0);
    janela.close();
}

// Keyboard only: from the close button Ctrl+Tab goes through the visible pages, each taking the
// keyboard, whose text Ctrl+A and Ctrl+C copy.
TEST_F(JanelasBaseQt, CtrlTabPercorreAsPaginasVisiveisECtrlCCopia) {
    ui::qt::QtUi ui;
    ui.adicionarMemo("Autorizado o uso do CT-e");
    ui.mostrarConteudo(ui::PaginaXml::XmlEnviado, "<CTe/>");
    // This page gets content but is not made visible, so Ctrl+Tab has a filled page to step over.
    ui.mostrarConteudo(ui::PaginaXml::RetornoWs, "<retConsReciCTe/>");
    ui.mostrar();
    ui::qt::JanelaPrincipalQt& janela = ui.janelaPrincipal();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    janela.activateWindow();
    // focusWidget() is null while no window of the application is active, and the key presses
    // below are sent to whatever it returns.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    // The keys go to the widget that holds the focus instead of to a named page. The copied text
    // therefore shows both that the page took the keyboard and what it contains.
    const auto copiar = [] {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
        return QApplication::clipboard()->text();
    };
    EXPECT_EQ(QApplication::focusWidget(), &janela.botaoFechar());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(janela.paginas().currentIndex(), 2);  // "Retorno WS" is hidden
    EXPECT_EQ(copiar(), QStringLiteral("<CTe/>\n"));
    // Tab 3 is hidden too, so the step forward from tab 2 wraps round to tab 0.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(janela.paginas().currentIndex(), 0);
    EXPECT_EQ(copiar(), QStringLiteral("Autorizado o uso do CT-e"));
    // Qt reports Shift+Tab as Key_Backtab, hence this key together with both modifiers. Going back
    // from tab 0 wraps to tab 2, the last visible one.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab,
                    Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(janela.paginas().currentIndex(), 2);
    janela.close();
}

TEST_F(JanelasBaseQt, CertificadoLongeDoVencimentoNaoFicaVermelho) {
    ui::qt::QtUi ui;
    ui.informarVencimento([] { return ui::qt::VencimentoCertificado{"10/01/2030", false}; });
    ui.mostrar();
    // An empty style sheet leaves the label in its default colour, which is how the window shows a
    // flag of false.
    EXPECT_TRUE(ui.janelaPrincipal().dataCertificado().styleSheet().isEmpty());
    ui.janelaPrincipal().close();
}

// The view button (Alt+V) runs its action on the waiting thread; Escape closes the window.
TEST_F(JanelasBaseQt, BotaoVisualizarEEscapeVistosPorQuemAguardaOFechamento) {
    ui::qt::QtUi ui;
    int visualizacoes = 0;
    ui.acaoVisualizar([&] { ++visualizacoes; });
    ui.botaoVisualizar(true, "&Visualizar\rRecibo");
    ui.mostrar();
    ui::qt::JanelaPrincipalQt& janela = ui.janelaPrincipal();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    // The timer has to be set before aguardarFechamento(), which blocks. The first 50 ms let the
    // wait begin; the inner 300 ms give the action time to run before Escape ends the wait. The
    // captured references stay valid because both timers fire while this function is still
    // waiting.
    QTimer::singleShot(50, [&] {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::AltModifier);
        // Escape is sent to the memo and not to the window itself, so the key must also work when
        // a child widget receives it.
        QTimer::singleShot(300, [&] { QTest::keyClick(&janela.memo(), Qt::Key_Escape); });
    });
    // Returns only after the window closes, so the counter read below is final: one Alt+V, one
    // call.
    ui.aguardarFechamento();
    EXPECT_EQ(visualizacoes, 1);
    EXPECT_FALSE(janela.isVisible());
}

// No window was shown, so nothing could ever end a wait. A mistake here would hang the test
// instead of failing an expectation.
TEST_F(JanelasBaseQt, JanelaNuncaMostradaNaoEsperaFechamento) {
    ui::qt::QtUi ui;
    ui.aguardarFechamento();  // returns at once
    SUCCEED();
}

// The modifier comes last and has a default, so rows that press a plain key can leave it out.
struct CasoMensagem {
    ui::Botoes botoes;
    Qt::Key tecla;
    bool esperado;
    Qt::KeyboardModifier modificador = Qt::NoModifier;
};

// Joins the parameter to the existing fixture, so SetUp still prepares the application before each
// row.
class MensagemQt : public JanelasBaseQt, public ::testing::WithParamInterface<CasoMensagem> {};

TEST_P(MensagemQt, RespostaDoTeclado) {
    const CasoMensagem caso = GetParam();
    ui::qt::QtUi ui;
    QString botoesVistos;
    quandoAbrir([&](QWidget& janela) {
        // Captions are gathered while the dialog is open, each followed by a space. A message with
        // two buttons thus gives "&Sim &Não ", which checks the order of the buttons as well as
        // their text.
        for (QPushButton* botao : janela.findChildren<QPushButton*>()) {
            botoesVistos += botao->text() + QLatin1Char(' ');
        }
        // Sent to the focused widget, so the Return rows check which answer the keyboard gives
        // when nothing else was touched.
        QTest::keyClick(QApplication::focusWidget(), caso.tecla, caso.modificador);
    });
    EXPECT_EQ(ui.Mensagem("   A V I S O", "CT-e já autorizado.\r\nDeseja reimprimir?", caso.botoes),
              caso.esperado);
    EXPECT_EQ(botoesVistos, caso.botoes == ui::Botoes::Ok ? QStringLiteral("&Ok ")
                                                          : QStringLiteral("&Sim &Não "));
}

// Escape depends on the buttons: with Ok alone it still answers true, with Sim and Não it answers
// false. Alt+N presses the mnemonic of "&Não".
INSTANTIATE_TEST_SUITE_P(Teclas, MensagemQt,
                         ::testing::Values(CasoMensagem{ui::Botoes::Ok, Qt::Key_Return, true},
                                           CasoMensagem{ui::Botoes::Ok, Qt::Key_Escape, true},
                                           CasoMensagem{ui::Botoes::SimNao, Qt::Key_Return, true},
                                           CasoMensagem{ui::Botoes::SimNao, Qt::Key_Escape, false},
                                           CasoMensagem{ui::Botoes::SimNao, Qt::Key_N, false,
                                                        Qt::AltModifier}));

TEST_F(JanelasBaseQt, MensagemCresceComOTextoEMostraTituloETexto) {
    const QString curto = QStringLiteral("Ok.");
    QString longo;
    // Thirty long lines make the text both wider and taller than "Ok.", so each dimension can be
    // compared. Only %1 varies: 7 gives "00007" and 12 gives "000012".
    for (int i = 0; i < 30; ++i) {
        longo += QStringLiteral("0000%1 - 001 - Rejeição: CT-e já inutilizado na base\n").arg(i);
    }
    // The windows are built directly and opened with show(), which does not block, so both can be
    // on the screen and measured together.
    ui::qt::JanelaMensagemQt pequena(QStringLiteral("T"), curto, ui::Botoes::Ok);
    ui::qt::JanelaMensagemQt grande(QStringLiteral("Conhecimento de Transporte Eletrônico - CT-e"),
                                    longo, ui::Botoes::Ok);
    pequena.show();
    grande.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grande));
    capturar(grande, "mensagem_resumo");
    EXPECT_GT(grande.width(), pequena.width());
    EXPECT_GT(grande.height(), pequena.height());
    // The long text is held by a text box and the short one by a label, so each is looked up under
    // a different control name.
    EXPECT_EQ(controle<QPlainTextEdit>(grande, "cxmmMensagem").toPlainText(), longo);
    EXPECT_EQ(controle<QLabel>(pequena, "lblMensagem").text(), curto);
}

TEST_F(JanelasBaseQt, PerguntaSimNaoCapturada) {
    ui::qt::JanelaMensagemQt janela(QStringLiteral("Conhecimento de Transporte Eletrônico"),
                                    QStringLiteral("Deseja visualizar o Relatório de Viagem?"),
                                    ui::Botoes::SimNao);
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    capturar(janela, "mensagem_sim_nao");
    // The default button is the one Return presses, so a plain Return answers yes.
    EXPECT_TRUE(janela.botaoConfirmar().isDefault());
}

// The operation runs on its own thread: its calls reach the windows and wait for the answer,
// while the windows' thread keeps painting.
TEST_F(JanelasBaseQt, ChamadasDeOutraThreadChegamAsJanelasEEsperamAResposta) {
    ui::qt::QtUi ui;
    std::optional<bool> resposta;
    // Atomic because the worker writes it while this thread polls it. The answer and the memo text
    // are plain variables, since they are read only after join().
    std::atomic<bool> terminou = false;
    std::string memoLido;
    std::thread operacao([&] {
        ui.mostrar("Enviando CT-e 000101", "Versão 1.0 - Homologação ");
        ui.adicionarMemo("linha da operação");
        memoLido = ui.memo();
        resposta = ui.Mensagem("Pergunta", "Continuar?", ui::Botoes::SimNao);
        ui.fechar();
        terminou = true;
    });
    quandoAbrir([&](QWidget& janela) {
        // The waiting window must stay open behind the question, as the worker closes it only
        // after the answer.
        EXPECT_TRUE(ui.janelaAguarde().isVisible());
        capturar(ui.janelaAguarde(), "aguarde");
        QTest::keyClick(&janela, Qt::Key_Return);
    });
    // Calling join() straight away would deadlock: the worker waits for answers that this thread
    // gives only while it processes events.
    while (!terminou) {
        QTest::qWait(10);  // the windows answer from here while the operation waits
    }
    operacao.join();
    EXPECT_TRUE(*resposta);
    EXPECT_EQ(memoLido, "linha da operação");
    EXPECT_FALSE(ui.janelaAguarde().isVisible());
}

TEST_F(JanelasBaseQt, AguardeContaOsItensDeUmLote) {
    ui::qt::QtUi ui;
    ui.mostrar("Enviando Lote", "v");
    // After a single call there is nothing to count yet. Either an empty text or a hidden label is
    // accepted.
    EXPECT_TRUE(ui.janelaAguarde().progresso().isEmpty() ||
                !ui.janelaAguarde().findChild<QLabel*>("lblProgresso")->isVisible());
    ui.mostrar("Enviando Lote", "v");
    ui.mostrar("Enviando Lote", "v");
    // The same title arrived three times in a row, so the count is 3. The different title below
    // ends the run and hides the counter.
    EXPECT_EQ(ui.janelaAguarde().progresso(), QStringLiteral("Item 3"));
    capturar(ui.janelaAguarde(), "aguarde_lote");
    ui.mostrar("Gravando", "v");
    EXPECT_FALSE(ui.janelaAguarde().findChild<QLabel*>("lblProgresso")->isVisible());
    ui.fechar();
}

TEST_F(JanelasBaseQt, AguardeMostraOItemDoTotalDoLote) {
    ui::qt::QtUi ui;
    ui.mostrar("Gerando DACTE em Lote...", "v");
    // Here the position and total are stated, not counted from repeated titles: one mostrar() is
    // enough for "Item 1 de 12", and the label is still visible at the last item.
    ui.progresso(1, 12);
    EXPECT_EQ(ui.janelaAguarde().progresso(), QStringLiteral("Item 1 de 12"));
    ui.progresso(12, 12);
    EXPECT_EQ(ui.janelaAguarde().progresso(), QStringLiteral("Item 12 de 12"));
    EXPECT_TRUE(ui.janelaAguarde().findChild<QLabel*>("lblProgresso")->isVisible());
    capturar(ui.janelaAguarde(), "aguarde_item_de_total");
    ui.fechar();
}

TEST_F(JanelasBaseQt, SelecaoEscolheComSetaEEnterECancelaComEscape) {
    ui::qt::QtUi ui;
    const std::vector<std::string> opcoes{"000101-001", "000102-001", "000103-001"};
    quandoAbrir([](QWidget& janela) {
        capturar(janela, "selecao");
        QListWidget& lista = controle<QListWidget>(janela, "lstOpcoes");
        // One Down from the first row reaches the second, and Return accepts it, which gives index
        // 1 counting from zero.
        QTest::keyClick(&lista, Qt::Key_Down);
        QTest::keyClick(&lista, Qt::Key_Return);
    });
    EXPECT_EQ(ui.escolher("Pesquisa de Conhecimentos", opcoes), std::optional<std::size_t>(1));
    quandoAbrir([](QWidget& janela) { QTest::keyClick(&janela, Qt::Key_Escape); });
    // Cancelling gives an empty optional, which cannot be mistaken for index 0, the first option.
    EXPECT_EQ(ui.escolher("Pesquisa de Conhecimentos", opcoes), std::nullopt);
}

TEST(TextoQt, QuebrasDeLinhaDoProgramaViramLF) {
    // Covers the three kinds of break together. CR LF has to count as one: handling CR and LF
    // separately would put an empty line between a and b.
    EXPECT_EQ(ui::qt::paraQt("a\r\nb\rc\nd"), QStringLiteral("a\nb\nc\nd"));
    EXPECT_EQ(ui::qt::deQt(QStringLiteral("Série çã")), "Série çã");
}

}  // namespace
