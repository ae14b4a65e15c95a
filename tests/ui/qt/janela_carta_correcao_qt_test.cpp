// Drives the correction letter window: Insert, the item panel and its hints, Delete, the send
// and the reprint of a registered letter.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "ui/qt/apoio_qt.h"
#include "ui/qt/janela_carta_correcao_qt.h"

namespace {

using testing_support::capturar;
using testing_support::controle;
using testing_support::quandoAbrir;

// Plays a user working through the correction letter window and checks the request that each
// action hands back to the caller. The calls aguardar and painelItem block until the user acts, so
// the key presses are scheduled before each call, through quandoAbrir or a single-shot timer. A
// request carries the action and, for a deletion or a reprint, the row index; closing or
// cancelling gives no value. The single test is one long sequence on the same window, so every
// step depends on the state left by the step before it.
class CartaCorrecaoQt : public ::testing::Test {
  protected:
    void SetUp() override {
        testing_support::aplicacaoQt();
        tela.codigo_crt = "000000101";
        tela.serie_crt = "001";
        tela.chave = "35270123456789000195570010000001011000001015";
        tela.ambiente = "Homologação";
        tela.numeroSequencial = 2;
        tela.cidades = {"CAMPINAS", "SAO PAULO"};
        // This one registered letter is the single row expected in grdConsulta. The pending list
        // stays empty at first, so Insert is pressed on an empty grid.
        tela.registradas = {
            {"7", "1", "135270000000001", "04/01/2027", {"compl", "xObs", "PORTAO 2", ""}}};
    }

    ui::TelaCartaCorrecao tela;
    // The uf list starts on its default MG at index 0, so choosing index 1 gives SP, the value
    // expected back from the panel.
    const std::vector<ui::GrupoCorrecao> grupos{
        {"ide",
         "Identificação do CT-e",
         {{"cMunEnv",
           "Código do município onde o documento foi transmitido",
           {ui::TipoEditor::Mascara, "\\d\\d\\d\\d\\d\\d\\d", {}, ""}},
          {"xMunEnv",
           "Nome do município onde o documento foi transmitido",
           {ui::TipoEditor::ListaCidades, "", {}, ""}}}},
        {"EnderEmit",
         "Endereço do Emitente",
         {{"uf", "U.F.", {ui::TipoEditor::Lista, "", {"MG", "SP", "RJ"}, "MG"}}}}};
    // Members are built before SetUp runs; by then the global test environment has already created
    // the application.
    ui::qt::JanelaCartaCorrecaoQt janela;
};

TEST_F(CartaCorrecaoQt, InsertPainelDicaExcluirEnviarEImprimir) {
    // Insert on the empty pending grid opens the item panel.
    quandoAbrir([&](QWidget& dialogo) {
        EXPECT_EQ(dialogo.windowTitle(), QStringLiteral("Carta de Correção Eletrônica"));
        EXPECT_TRUE(controle<QLabel>(dialogo, "lblCabecalho")
                        .text()
                        .contains(QStringLiteral("35270123456789000195570010000001011000001015")));
        EXPECT_EQ(controle<QTableWidget>(dialogo, "grdConsulta").rowCount(), 1);
        QTest::keyClick(&controle<QTableWidget>(dialogo, "grdCadastro"), Qt::Key_Insert);
    });
    auto pedido = janela.aguardar(tela);
    ASSERT_TRUE(pedido);
    EXPECT_EQ(pedido->acao, ui::AcaoCarta::Inserir);

    // The same dialog object serves every later call, so this reference stays usable to the end of
    // the test, even while the window is hidden.
    ui::qt::DialogoCartaCorrecaoQt& dialogo = janela.dialogo();
    // The timer can fire only once painelItem is processing events, so the steps run with the
    // panel open.
    QTimer::singleShot(20, [&] {
        // The group is chosen before the field because the fields belong to a group.
        dialogo.grupo().setCurrentIndex(1);
        dialogo.campo().setCurrentIndex(0);
        EXPECT_FALSE(dialogo.valor().isEditable());  // a fixed list is never typed over
        EXPECT_EQ(dialogo.valor().currentText(), QStringLiteral("MG"));
        dialogo.valor().setCurrentIndex(1);
        capturar(dialogo, "carta_correcao_item");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);  // Incluir
    });
    auto item = janela.painelItem(tela, grupos);
    ASSERT_TRUE(item);
    EXPECT_EQ(*item, (ui::ItemDigitado{"EnderEmit", "uf", "SP", ""}));

    // The operation refuses it: the hint is shown and the panel keeps what was chosen.
    janela.dica("Registro já incluido.");
    // The second painelItem call gets the same arguments, yet it must not reset the panel: group 1
    // and SP are still selected next to the hint.
    QTimer::singleShot(20, [&] {
        EXPECT_EQ(dialogo.aviso().text(), QStringLiteral("Registro já incluido."));
        EXPECT_EQ(dialogo.grupo().currentIndex(), 1);
        EXPECT_EQ(dialogo.valor().currentText(), QStringLiteral("SP"));
        QTest::keyClick(&dialogo, Qt::Key_Escape);  // cancels the item, not the window
    });
    EXPECT_EQ(janela.painelItem(tela, grupos), std::nullopt);

    // The window only reports requests. The test plays the operation's part and fills in the
    // pending list before the next call.
    tela.pendentes = {{"compl", "xObs", "PORTAO 3", ""}, {"EnderEmit", "uf", "SP", ""}};
    quandoAbrir([](QWidget& janelaAberta) {
        QTableWidget& pendentes = controle<QTableWidget>(janelaAberta, "grdCadastro");
        EXPECT_EQ(pendentes.rowCount(), 2);
        EXPECT_EQ(pendentes.item(1, 3)->text(), QStringLiteral("SP"));
        pendentes.selectRow(1);
        capturar(janelaAberta, "carta_correcao");
        QTest::keyClick(&pendentes, Qt::Key_Delete);
    });
    pedido = janela.aguardar(tela);
    ASSERT_TRUE(pedido);
    EXPECT_EQ(pedido->acao, ui::AcaoCarta::Excluir);
    // The index is the zero-based row in the pending grid, here the row selected before Delete.
    EXPECT_EQ(pedido->indice, 1u);

    quandoAbrir(
        [](QWidget&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::AltModifier); });
    pedido = janela.aguardar(tela);
    ASSERT_TRUE(pedido);
    EXPECT_EQ(pedido->acao, ui::AcaoCarta::Enviar);
    EXPECT_FALSE(dialogo.isVisible());  // a letter sent closes the window

    // The window was hidden by the send, so this delay lets aguardar show it again before the page
    // is switched.
    QTimer::singleShot(60, [&] {
        dialogo.paginas().setCurrentIndex(1);
        capturar(dialogo, "carta_correcao_consulta");
        controle<QPushButton>(dialogo, "btnImprimir").click();
    });
    pedido = janela.aguardar(tela);
    ASSERT_TRUE(pedido);
    EXPECT_EQ(pedido->acao, ui::AcaoCarta::Imprimir);
    // No row is selected by the test, and the request still points at the only registered letter.
    EXPECT_EQ(pedido->indice, 0u);

    // With no item panel open, Escape closes the window itself and aguardar returns nothing.
    QTimer::singleShot(20, [&] { QTest::keyClick(&dialogo, Qt::Key_Escape); });
    EXPECT_EQ(janela.aguardar(tela), std::nullopt);
}

}  // namespace
