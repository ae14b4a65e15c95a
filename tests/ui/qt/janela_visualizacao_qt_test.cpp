// Drives the print preview: pages, zoom, printing to the chosen printer and the PDF export.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "report/pdf_export.h"
#include "report/report_error.h"
#include "support/temp_dir.h"
#include "ui/qt/apoio_qt.h"
#include "ui/qt/janela_visualizacao_qt.h"

namespace {

using testing_support::capturar;
using testing_support::controle;
using testing_support::quandoAbrir;

// Drives the print preview on a two-page report and checks its navigation, zoom, printing and PDF
// export. The preview does its outside work through the functions in saidas, so the fixture
// replaces the printer list and the print job with its own and records each job in impressos.
// Changes to saidas must come before the preview is built from it. The preview is shown without
// blocking, but the printer choice and the message boxes do block, so their steps are registered
// with quandoAbrir before the click that opens them.
report::PreparedReport duasPaginas() {
    report::PreparedReport relatorio;
    for (const char* texto : {"DACTE - primeira página", "DACTE - segunda página"}) {
        report::PlacedObject objeto;
        objeto.object.kind = report::ObjectKind::Text;
        objeto.x = 20;
        objeto.y = 20;
        objeto.width = 150;
        objeto.height = 10;
        objeto.text = texto;
        // The page is A4 in millimetres. At 96 dpi, 210 / 25.4 * 96 gives about 794 pixels, the
        // width the zoom test relies on.
        relatorio.pages.push_back(report::PreparedPage{210, 297, {objeto}});
    }
    return relatorio;
}

// One accepted print job, kept so that a test can check the printer, the copies and the title it
// was sent with.
struct Impresso {
    std::string impressora;
    int copias = 0;
    std::string titulo;
};

class VisualizacaoQt : public ::testing::Test {
  protected:
    void SetUp() override {
        testing_support::aplicacaoQt();
        // The default printer is second in the list on purpose: finding it preselected proves that
        // the flag counts and not the position.
        saidas.impressoras = [] {
            return std::vector<ui::qt::Impressora>{{"escritorio", false}, {"expedicao", true}};
        };
        saidas.imprimir = [this](const report::PreparedReport& paginas, const std::string& nome,
                                 int copias, const std::string& titulo) {
            // The refusal is thrown before the job is recorded, so impressos stays empty after a
            // failed print.
            if (nome == "escritorio") {
                throw report::ReportError("Impressora escritorio recusou o trabalho.");
            }
            impressos.push_back({nome, copias, titulo});
            EXPECT_EQ(paginas.pages.size(), 2u);
        };
        saidas.exportarPdf = [](const report::PreparedReport& paginas, const std::string& arquivo,
                                const std::string& titulo) {
            report::exportPdf(paginas, arquivo, {titulo, titulo, titulo, titulo, titulo});
        };
    }

    report::PreparedReport relatorio = duasPaginas();
    ui::qt::SaidasVisualizacao saidas;
    std::vector<Impresso> impressos;
};

TEST_F(VisualizacaoQt, PaginasETeclasDeNavegacaoEZoom) {
    ui::qt::DialogoVisualizacaoQt janela(relatorio, QStringLiteral("Conhecimento de Transporte"),
                                         saidas);
    janela.show();
    // The window must be on screen before the screenshot and the key presses that follow.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    capturar(janela, "visualizacao");
    QLabel& pagina = controle<QLabel>(janela, "lblPagina");
    EXPECT_EQ(pagina.text(), QStringLiteral("Página 1 de 2"));
    // Taken before any zoom, this width is the base for the comparison after the two Plus keys.
    const int largura = janela.imagem().pixmap().width();
    EXPECT_GT(largura, 700);  // an A4 page at 96 dpi is about 794 pixels wide
    QTest::keyClick(&janela, Qt::Key_PageDown);
    EXPECT_EQ(pagina.text(), QStringLiteral("Página 2 de 2"));
    QTest::keyClick(&janela, Qt::Key_PageDown);  // stays on the last page
    EXPECT_EQ(pagina.text(), QStringLiteral("Página 2 de 2"));
    QTest::keyClick(&janela, Qt::Key_Home);
    EXPECT_EQ(pagina.text(), QStringLiteral("Página 1 de 2"));
    QTest::keyClick(&janela, Qt::Key_Plus);
    QTest::keyClick(&janela, Qt::Key_Plus);
    EXPECT_DOUBLE_EQ(janela.zoom(), 1.5);
    // A few pixels of tolerance absorb rounding: 794 * 1.5 is 1191.
    EXPECT_NEAR(janela.imagem().pixmap().width(), largura * 1.5, 3);
    // No e-mail output is set in this fixture, so the button is hidden.
    EXPECT_FALSE(controle<QPushButton>(janela, "btnEmail").isVisibleTo(&janela));
}

TEST_F(VisualizacaoQt, ImprimeNaImpressoraEscolhidaComAsCopias) {
    ui::qt::DialogoVisualizacaoQt janela(relatorio, QStringLiteral("DACTE"), saidas);
    janela.show();
    // The preview itself is not modal, so the first modal window found is the printer choice
    // opened by the click below.
    quandoAbrir([](QWidget& escolha) {
        QComboBox& impressoras = controle<QComboBox>(escolha, "cbbImpressora");
        EXPECT_EQ(impressoras.currentText(), QStringLiteral("expedicao"));  // the default
        controle<QSpinBox>(escolha, "edtCopias").setValue(3);
        capturar(escolha, "visualizacao_imprimir");
        controle<QPushButton>(escolha, "btnConfirmarImpressao").click();
    });
    controle<QPushButton>(janela, "btnImprimir").click();
    ASSERT_EQ(impressos.size(), 1u);
    EXPECT_EQ(impressos[0].impressora, "expedicao");
    EXPECT_EQ(impressos[0].copias, 3);
    EXPECT_EQ(impressos[0].titulo, "DACTE");
}

// A refused job is told, not swallowed.
TEST_F(VisualizacaoQt, FalhaDaImpressoraEMostrada) {
    ui::qt::DialogoVisualizacaoQt janela(relatorio, QStringLiteral("DACTE"), saidas);
    janela.show();
    QString aviso;
    quandoAbrir([&](QWidget& escolha) {
        // Index 0 is escritorio, the printer that refuses its jobs.
        controle<QComboBox>(escolha, "cbbImpressora").setCurrentIndex(0);
        quandoAbrir([&](QWidget& caixa) {
            // The texts of all the labels are joined, so the check does not depend on which label
            // holds the message.
            for (QLabel* rotulo : caixa.findChildren<QLabel*>()) {
                aviso += rotulo->text();
            }
            // Closes the message box; until then the print click below cannot return.
            QTest::keyClick(&caixa, Qt::Key_Return);
        });
        controle<QPushButton>(escolha, "btnConfirmarImpressao").click();
    });
    controle<QPushButton>(janela, "btnImprimir").click();
    EXPECT_TRUE(impressos.empty());
    EXPECT_TRUE(aviso.contains(QStringLiteral("Impressora escritorio recusou o trabalho.")))
        << aviso.toStdString();
}

TEST_F(VisualizacaoQt, ExportaOPDFNoArquivoEscolhido) {
    testing_support::PastaTemporaria pasta;
    const std::string arquivo = (pasta.caminho() / "dacte.pdf").string();
    QString sugerido;
    // Takes the place of the file dialog, so the export runs without a window to answer, and keeps
    // the suggested name, which is the title plus .pdf.
    saidas.escolherArquivoPdf = [&](const QString& sugestao) {
        sugerido = sugestao;
        return arquivo;
    };
    ui::qt::DialogoVisualizacaoQt janela(relatorio, QStringLiteral("DACTE"), saidas);
    controle<QPushButton>(janela, "btnPDF").click();
    EXPECT_EQ(sugerido, QStringLiteral("DACTE.pdf"));
    std::ifstream pdf(arquivo, std::ios::binary);
    // The buffer starts as five null characters, so a missing or shorter file cannot match the PDF
    // signature.
    std::string cabecalho(5, '\0');
    pdf.read(cabecalho.data(), 5);
    EXPECT_EQ(cabecalho, "%PDF-");
}

}  // namespace
