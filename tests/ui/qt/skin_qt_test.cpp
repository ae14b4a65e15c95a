// The host's skin names give the desktop a style and a palette; unknown ones change nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>

#include "ui/qt/apoio_qt.h"
#include "ui/qt/qt_ui.h"
#include "ui/qt/skin_qt.h"

namespace {

// Checks how host skin names become a desktop look, first as a plain lookup and then through the
// window port. The lookup test compares style, colour family and whether the name is known,
// without touching the application. The other test applies three skins in a row on one QtUi, so
// each step starts from the look the previous one left. Style and palette belong to the whole
// QApplication, which is why teardown puts them back.
class SkinQt : public ::testing::Test {
  protected:
    void SetUp() override { testing_support::aplicacaoQt(); }
    // The other windows' tests draw with the program's default look.
    void TearDown() override {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(QApplication::style()->standardPalette());
    }
};

// The cases cover differing letter case, spaces around the name, and names that are unknown or
// empty. The last two still expect Fusion and the light family, and differ from a known light skin
// by conhecida alone.
TEST_F(SkinQt, NomesDoHostViramFusionNaFamiliaDeCor) {
    struct Caso {
        const char* nome;
        ui::qt::TomSkin tom;
        bool conhecida;
    };
    const Caso casos[] = {
        {"Office2010Blue", ui::qt::TomSkin::Azul, true},
        {"office2010blue", ui::qt::TomSkin::Azul, true},
        {" Black ", ui::qt::TomSkin::Escuro, true},
        {"VisualStudio2013Dark", ui::qt::TomSkin::Escuro, true},
        {"Caramel", ui::qt::TomSkin::Quente, true},
        {"Office2007Silver", ui::qt::TomSkin::Claro, true},
        {"fusion", ui::qt::TomSkin::Claro, true},
        {"SkinQueNaoExiste", ui::qt::TomSkin::Claro, false},
        {"", ui::qt::TomSkin::Claro, false},
    };
    for (const Caso& caso : casos) {
        const ui::qt::AparenciaSkin aparencia = ui::qt::aparenciaDaSkin(caso.nome);
        EXPECT_EQ(aparencia.estilo.toLower(), QStringLiteral("fusion")) << caso.nome;
        EXPECT_EQ(aparencia.tom, caso.tom) << caso.nome;
        EXPECT_EQ(aparencia.conhecida, caso.conhecida) << caso.nome;
    }
}

// Applied through the program's window port: the dark skin darkens the windows, an unknown one
// quietly leaves plain Fusion, whatever came before it.
TEST_F(SkinQt, SkinAplicadaMudaOEstiloEAPaletaDoPrograma) {
    ui::qt::QtUi ui;
    EXPECT_TRUE(ui.aplicarSkin("Office2010Black"));
    EXPECT_EQ(QApplication::style()->name().toLower(), QStringLiteral("fusion"));
    // Lightness runs from 0 to 255, so below 100 is clearly dark.
    EXPECT_LT(QApplication::palette().color(QPalette::Window).lightness(), 100);
    ui.adicionarMemo("Skin escura");
    ui.mostrar();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ui.janelaPrincipal()));
    testing_support::capturar(ui.janelaPrincipal(), "principal_skin_escura");

    EXPECT_TRUE(ui.aplicarSkin("Office2010Blue"));
    const QColor azul = QApplication::palette().color(QPalette::Window);
    EXPECT_GT(azul.blue(), azul.red());

    EXPECT_FALSE(ui.aplicarSkin("SkinQueNaoExiste"));
    EXPECT_EQ(QApplication::style()->name().toLower(), QStringLiteral("fusion"));
    // The blue palette is still active before this call, so equality proves it was replaced.
    EXPECT_EQ(QApplication::palette().color(QPalette::Window),
              QApplication::style()->standardPalette().color(QPalette::Window));
    ui.janelaPrincipal().close();
}

}  // namespace
