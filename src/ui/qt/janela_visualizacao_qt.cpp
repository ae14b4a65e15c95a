// The print preview on the desktop: pages from the report engine, print, PDF and mail.
#include "ui/qt/janela_visualizacao_qt.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>
#include <exception>
#include <thread>

#include "report/page_image.h"
#include "report/pdf_export.h"
#include "report/printer.h"
#include "ui/qt/janela_envio_email_qt.h"
#include "ui/qt/janela_mensagem_qt.h"
#include "ui/qt/ponte_interface.h"
#include "ui/qt/texto_qt.h"

namespace ui::qt {

namespace {

// Shows a prepared report one page at a time and sends it to a printer, a PDF file or mail.
// JanelaVisualizacaoQt fills in the outputs its creator left empty, and mostrar runs the dialog
// inside naInterface until it is closed. In the dialog, page and zoom changes both end in
// desenhar, which renders the current page again. The output buttons call the functions in
// SaidasVisualizacao and turn their exceptions into a message box. Mail alone uses a second
// thread, while a nested event loop keeps the interface running.
constexpr double kPontosPorPolegadaDaTela = 96.0;
// Kept in ascending order: definirZoom takes the first and last as its bounds, and the + and -
// keys step through the list by position.
constexpr double kZooms[] = {0.5, 0.75, 1.0, 1.25, 1.5, 2.0};

// Creates a button in the bar. Auto-default is turned off because a QDialog would otherwise let
// Enter press one of these buttons.
QPushButton* botao(const QString& texto, const QString& nome, QHBoxLayout& barra) {
    auto* novo = new QPushButton(texto);
    novo->setObjectName(nome);
    novo->setAutoDefault(false);
    barra.addWidget(novo);
    return novo;
}

// Blocks until the message is closed; the exception's text is read as UTF-8.
void mostrarFalha(QWidget* pai, const QString& titulo, const std::exception& falha) {
    QMessageBox caixa(QMessageBox::Critical, titulo, QString::fromUtf8(falha.what()),
                      QMessageBox::NoButton, pai);
    caixa.addButton(QStringLiteral("&Ok"), QMessageBox::AcceptRole);
    caixa.exec();
}

}  // namespace

// The report and the outputs are kept as references, not copies, so both must outlive the dialog.
// mostrar meets this by running exec before it returns.
DialogoVisualizacaoQt::DialogoVisualizacaoQt(const report::PreparedReport& relatorio,
                                             const QString& titulo,
                                             const SaidasVisualizacao& saidas)
    : relatorio_(relatorio),
      titulo_(titulo),
      saidas_(saidas),
      rolagem_(new QScrollArea),
      imagem_(new QLabel),
      contagem_(new QLabel),
      zooms_(new QComboBox) {
    setObjectName(QStringLiteral("frmVisualizacao"));
    setWindowTitle(titulo.isEmpty() ? QStringLiteral("Visualização") : titulo);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMaximizeButtonHint | Qt::CustomizeWindowHint);
    const QRect tela = QGuiApplication::primaryScreen()->availableGeometry();
    // At most nine tenths of the free screen area. On an area of 1366 x 768 the width stays 900,
    // as 1229 is larger, and the height drops to 691.
    resize(std::min(900, tela.width() * 9 / 10), std::min(1000, tela.height() * 9 / 10));

    auto* barra = new QHBoxLayout;
    QPushButton* primeira = botao(QStringLiteral("|<"), QStringLiteral("btnPrimeira"), *barra);
    QPushButton* anterior = botao(QStringLiteral("<"), QStringLiteral("btnAnterior"), *barra);
    contagem_->setObjectName(QStringLiteral("lblPagina"));
    barra->addWidget(contagem_);
    QPushButton* proxima = botao(QStringLiteral(">"), QStringLiteral("btnProxima"), *barra);
    QPushButton* ultima = botao(QStringLiteral(">|"), QStringLiteral("btnUltima"), *barra);
    for (QPushButton* navegacao : {primeira, anterior, proxima, ultima}) {
        navegacao->setFixedWidth(40);
    }
    primeira->setToolTip(QStringLiteral("Primeira página (Home)"));
    anterior->setToolTip(QStringLiteral("Página anterior (Page Up)"));
    proxima->setToolTip(QStringLiteral("Próxima página (Page Down)"));
    ultima->setToolTip(QStringLiteral("Última página (End)"));
    zooms_->setObjectName(QStringLiteral("cbbZoom"));
    for (const double zoom : kZooms) {
        // The factor travels as the item's data, so the label is never parsed back: 1.25 is shown
        // as "125%" and read as 1.25.
        zooms_->addItem(QStringLiteral("%1%").arg(static_cast<int>(zoom * 100)), zoom);
    }
    // Position 2 is 1.0, the starting value of zoom_. It is set before the signal is connected, so
    // nothing is drawn while the window is still being built.
    zooms_->setCurrentIndex(2);
    zooms_->setToolTip(QStringLiteral("Zoom (+ e -)"));
    barra->addWidget(zooms_);
    barra->addStretch();
    QPushButton* imprimir =
        botao(QStringLiteral("&Imprimir"), QStringLiteral("btnImprimir"), *barra);
    QPushButton* pdf = botao(QStringLiteral("Exportar &PDF"), QStringLiteral("btnPDF"), *barra);
    QPushButton* email = botao(QStringLiteral("&E-mail"), QStringLiteral("btnEmail"), *barra);
    // enviarEmail uses this pointer without testing it; hiding the button when it is null is what
    // keeps that call out of reach.
    email->setVisible(saidas_.email != nullptr);
    QPushButton* fechar = botao(QStringLiteral("&Fechar"), QStringLiteral("btnFechar"), *barra);

    imagem_->setObjectName(QStringLiteral("imgPagina"));
    imagem_->setAlignment(Qt::AlignCenter);
    rolagem_->setWidget(imagem_);
    // The label grows with the area, so a page smaller than the window stays centred.
    rolagem_->setWidgetResizable(true);
    rolagem_->setBackgroundRole(QPalette::Dark);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(barra);
    layout->addWidget(rolagem_, 1);

    connect(primeira, &QPushButton::clicked, this, [this] { irPara(0); });
    connect(anterior, &QPushButton::clicked, this, [this] { irPara(pagina_ - 1); });
    connect(proxima, &QPushButton::clicked, this, [this] { irPara(pagina_ + 1); });
    // For a report without pages this asks for -1, which irPara brings back to 0.
    connect(ultima, &QPushButton::clicked, this,
            [this] { irPara(static_cast<int>(relatorio_.pages.size()) - 1); });
    // The keys change the zoom by moving this box, so box and page agree. A direct call of
    // definirZoom changes the page but leaves the box as it was.
    connect(zooms_, &QComboBox::currentIndexChanged, this,
            [this](int indice) { definirZoom(zooms_->itemData(indice).toDouble()); });
    connect(imprimir, &QPushButton::clicked, this, [this] { this->imprimir(); });
    connect(pdf, &QPushButton::clicked, this, [this] { exportar(); });
    connect(email, &QPushButton::clicked, this, [this] { enviarEmail(); });
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);
    desenhar();
}

void DialogoVisualizacaoQt::irPara(int pagina) {
    const int paginas = static_cast<int>(relatorio_.pages.size());
    // With 3 pages, asking for 3 gives 2 and asking for -1 gives 0, so the buttons need no checks
    // of their own. The inner max keeps the upper bound at 0 for an empty report, since std::clamp
    // requires a range that is not reversed.
    pagina_ = std::clamp(pagina, 0, std::max(paginas - 1, 0));
    desenhar();
}

void DialogoVisualizacaoQt::definirZoom(double zoom) {
    zoom_ = std::clamp(zoom, kZooms[0], kZooms[std::size(kZooms) - 1]);
    desenhar();
}

// Drawn by the report engine at the screen's real resolution, so it stays sharp on high-DPI.
void DialogoVisualizacaoQt::desenhar() {
    const int paginas = static_cast<int>(relatorio_.pages.size());
    contagem_->setText(
        QStringLiteral("Página %1 de %2").arg(paginas == 0 ? 0 : pagina_ + 1).arg(paginas));
    // Without pages there is no valid index to render; the text takes the place of the image.
    if (paginas == 0) {
        imagem_->setText(QStringLiteral("Relatório sem páginas."));
        return;
    }
    const double escala = devicePixelRatioF();
    // The resolution combines zoom and screen scale: at 150% on a screen of ratio 2 it is 96 * 1.5
    // * 2 = 288.
    const std::string png = report::renderPageImage(relatorio_, static_cast<std::size_t>(pagina_),
                                                    kPontosPorPolegadaDaTela * zoom_ * escala);
    QPixmap pixmap;
    pixmap.loadFromData(reinterpret_cast<const uchar*>(png.data()), static_cast<uint>(png.size()),
                        "PNG");
    // Tells Qt that the extra pixels are density, not size; otherwise a screen of ratio 2 would
    // show the page twice as large.
    pixmap.setDevicePixelRatio(escala);
    imagem_->setPixmap(pixmap);
}

void DialogoVisualizacaoQt::keyPressEvent(QKeyEvent* evento) {
    switch (evento->key()) {
        case Qt::Key_PageDown:
            irPara(pagina_ + 1);
            return;
        case Qt::Key_PageUp:
            irPara(pagina_ - 1);
            return;
        case Qt::Key_Home:
            irPara(0);
            return;
        case Qt::Key_End:
            irPara(static_cast<int>(relatorio_.pages.size()) - 1);
            return;
        case Qt::Key_Plus:
            // Stops at the last entry. Setting the index it already has emits no change signal, so
            // holding the key at the limit does not redraw the page.
            zooms_->setCurrentIndex(std::min(zooms_->currentIndex() + 1, zooms_->count() - 1));
            return;
        case Qt::Key_Minus:
            zooms_->setCurrentIndex(std::max(zooms_->currentIndex() - 1, 0));
            return;
        default:
            // The other keys keep the dialog's behaviour, such as Escape to close.
            QDialog::keyPressEvent(evento);
    }
}

// Asks for printer and copies in a dialog of its own, then prints. The list of printers is
// requested each time, so it is as current as the function that supplies it.
void DialogoVisualizacaoQt::imprimir() {
    QDialog escolha(this);
    escolha.setObjectName(QStringLiteral("frmImprimir"));
    escolha.setWindowTitle(QStringLiteral("Imprimir"));
    auto* impressoras = new QComboBox;
    impressoras->setObjectName(QStringLiteral("cbbImpressora"));
    for (const Impressora& impressora : saidas_.impressoras()) {
        impressoras->addItem(paraQt(impressora.nome));
        if (impressora.padrao) {
            // The item just added is the last one, hence count - 1. If no printer is marked as
            // default, the box stays on the first.
            impressoras->setCurrentIndex(impressoras->count() - 1);
        }
    }
    auto* copias = new QSpinBox;
    copias->setObjectName(QStringLiteral("edtCopias"));
    // The minimum of 1 is also the starting value, because the spin box raises its initial 0 into
    // the range.
    copias->setRange(1, 99);
    auto* formulario = new QFormLayout;
    formulario->addRow(QStringLiteral("Impressora:"), impressoras);
    formulario->addRow(QStringLiteral("Cópias:"), copias);
    auto* botoes = new QDialogButtonBox;
    QPushButton* confirmar =
        botoes->addButton(QStringLiteral("&Imprimir"), QDialogButtonBox::AcceptRole);
    confirmar->setObjectName(QStringLiteral("btnConfirmarImpressao"));
    confirmar->setDefault(true);
    // Without a printer the dialog still opens, to show the message below, but it can only be
    // cancelled.
    confirmar->setEnabled(impressoras->count() > 0);
    botoes->addButton(QStringLiteral("&Cancelar"), QDialogButtonBox::RejectRole);
    connect(botoes, &QDialogButtonBox::accepted, &escolha, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, &escolha, &QDialog::reject);
    auto* layout = new QVBoxLayout(&escolha);
    if (impressoras->count() == 0) {
        layout->addWidget(new QLabel(QStringLiteral("Nenhuma impressora instalada.")));
    }
    layout->addLayout(formulario);
    layout->addWidget(botoes);
    if (escolha.exec() != QDialog::Accepted) {
        return;
    }
    // The choice dialog is closed by now but still exists, so its controls can be read. The
    // failure is caught here because an exception must not travel through Qt's event loop.
    try {
        saidas_.imprimir(relatorio_, deQt(impressoras->currentText()), copias->value(),
                         deQt(titulo_));
    } catch (const std::exception& falha) {
        mostrarFalha(this, QStringLiteral("Imprimir"), falha);
    }
}

void DialogoVisualizacaoQt::exportar() {
    const std::string arquivo = saidas_.escolherArquivoPdf(
        (titulo_.isEmpty() ? QStringLiteral("relatorio") : titulo_) + QStringLiteral(".pdf"));
    // An empty path means no file was chosen, so nothing is written and no message appears.
    if (arquivo.empty()) {
        return;
    }
    try {
        saidas_.exportarPdf(relatorio_, arquivo, deQt(titulo_));
    } catch (const std::exception& falha) {
        mostrarFalha(this, QStringLiteral("Exportar PDF"), falha);
    }
}

// The PDF is written first, then the window asks for the recipient; the send runs on its own
// thread so the windows keep painting while the mail server answers.
void DialogoVisualizacaoQt::enviarEmail() {
    std::optional<EmailRelatorio> email;
    try {
        // If writing the attachment fails, the recipient is not asked for at all.
        saidas_.exportarPdf(relatorio_, saidas_.email->arquivoAnexo(), deQt(titulo_));
        email = JanelaEnvioEmailQt(this).aguardar();
    } catch (const std::exception& falha) {
        mostrarFalha(this, QStringLiteral("Enviar E-mail"), falha);
        return;
    }
    if (!email) {
        return;
    }
    // Both are written by the sending thread and read here only after join, which is why no lock
    // is needed.
    std::string resultado;
    std::exception_ptr falha;
    QEventLoop espera;
    // The thread holds references to locals of this method, so the method must not return before
    // join.
    std::thread envio([&] {
        try {
            resultado = saidas_.email->enviar(*email);
        } catch (...) {
            // An exception leaving a thread function would end the program, so it is stored and
            // rethrown on the interface thread.
            falha = std::current_exception();
        }
        // Queued, so that the quit is delivered by the loop itself. If the send ends before exec
        // starts, the request waits in the queue; a direct quit at that moment would be lost and
        // the wait would not end.
        QMetaObject::invokeMethod(&espera, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // The nested loop goes on delivering input; disabling the window keeps its buttons from
    // starting another output or a second send meanwhile.
    setEnabled(false);
    espera.exec();
    // Has to precede the reading of falha and resultado, and destroying a thread that was not
    // joined would end the program.
    envio.join();
    setEnabled(true);
    try {
        // Rethrowing brings a failed send to the same catch that shows the message.
        if (falha) {
            std::rethrow_exception(falha);
        }
        JanelaMensagemQt(QStringLiteral("Enviar E-mail"), paraQt(resultado), Botoes::Ok, this)
            .exec();
    } catch (const std::exception& erro) {
        mostrarFalha(this, QStringLiteral("Enviar E-mail"), erro);
    }
}

// Only the functions left empty get the real output; those supplied by the caller are kept. The
// list of printers already has its default in the struct.
JanelaVisualizacaoQt::JanelaVisualizacaoQt(SaidasVisualizacao saidas) : saidas_(std::move(saidas)) {
    if (!saidas_.imprimir) {
        saidas_.imprimir = report::printReport;
    }
    if (!saidas_.exportarPdf) {
        saidas_.exportarPdf = [](const report::PreparedReport& relatorio,
                                 const std::string& arquivo, const std::string& titulo) {
            report::exportPdf(relatorio, arquivo, {titulo, titulo, titulo, titulo, titulo});
        };
    }
    if (!saidas_.escolherArquivoPdf) {
        saidas_.escolherArquivoPdf = [](const QString& sugestao) {
            // A cancelled file window returns an empty name, which exportar takes as giving up.
            // The suggested name is placed in the user's home folder.
            return deQt(QFileDialog::getSaveFileName(nullptr, QStringLiteral("Exportar PDF"),
                                                     QDir::home().filePath(sugestao),
                                                     QStringLiteral("Arquivo PDF (*.pdf)")));
        };
    }
}

void JanelaVisualizacaoQt::mostrar(const report::PreparedReport& relatorio,
                                   const std::string& titulo) {
    // The dialog lives inside this call and exec blocks until it is closed, so its references to
    // the report and to saidas_ stay valid.
    naInterface([&] {
        DialogoVisualizacaoQt janela(relatorio, paraQt(titulo), saidas_);
        janela.exec();
    });
}

}  // namespace ui::qt
