// The main window on the desktop: memo, pages, certificate date and the two buttons.
#include "ui/qt/janela_principal_qt.h"

#include <QCloseEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QVBoxLayout>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace ui::qt {

namespace {

// Read-only, yet the clerk selects and copies with the keys as with the mouse.
void somenteLeitura(QPlainTextEdit& visor) {
    // Must come first: setReadOnly resets the interaction flags, so keyboard selection set before
    // it would be lost.
    visor.setReadOnly(true);
    visor.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

QPlainTextEdit* novoVisorXml() {
    auto* visor = new QPlainTextEdit;
    somenteLeitura(*visor);
    visor->setLineWrapMode(QPlainTextEdit::NoWrap);
    visor->setFont(QFont(QStringLiteral("Monospace"), 10));
    return visor;
}

// Copies the document token by token from the reader to the writer, which supplies the line breaks
// and a two-space indent.
QString indentado(const QString& xml) {
    QString saida;
    QXmlStreamReader leitor(xml);
    // Names and name-space declarations as written: the page shows the document sent.
    leitor.setNamespaceProcessing(false);
    QXmlStreamWriter escritor(&saida);
    escritor.setAutoFormatting(true);
    escritor.setAutoFormattingIndent(2);
    while (!leitor.atEnd()) {
        leitor.readNext();
        // Part of the document may already have been copied when the error appears; that partial
        // output is dropped and the whole input is returned.
        if (leitor.hasError()) {
            return xml;  // not a document: shown as received
        }
        if (leitor.tokenType() == QXmlStreamReader::StartDocument) {
            continue;  // the declaration would otherwise come back as UTF-16
        }
        // True only for text made up entirely of white space, so spaces inside a value that has
        // other characters are kept.
        if (leitor.isWhitespace()) {
            continue;  // the received layout gives way to ours
        }
        escritor.writeCurrentToken(leitor);
    }
    // With automatic formatting the writer may start the first element on a new line; that break
    // is removed so the page does not open with a blank line.
    return saida.startsWith(u'\n') ? saida.mid(1) : saida;
}

}  // namespace

// The controls are created without a parent and are adopted by the tabs and layouts, so the raw
// pointers in the members live as long as the window and are not deleted by hand.
JanelaPrincipalQt::JanelaPrincipalQt()
    : paginas_(new QTabWidget),
      memo_(new QPlainTextEdit),
      retornoWs_(novoVisorXml()),
      xmlEnviado_(novoVisorXml()),
      xmlRetorno_(novoVisorXml()),
      dataCertificado_(new QLineEdit),
      btn1_(new QPushButton),
      btn2_(new QPushButton(QStringLiteral("&Fechar"))) {
    setObjectName(QStringLiteral("FrmPrincipal"));
    setFixedSize(800, 600);

    memo_->setObjectName(QStringLiteral("cxmmRespostas"));
    somenteLeitura(*memo_);
    QFont fonteMemo(QStringLiteral("Tahoma"));
    fonteMemo.setPixelSize(24);
    memo_->setFont(fonteMemo);

    paginas_->addTab(memo_, QStringLiteral("Mensagem"));
    paginas_->addTab(retornoWs_, QStringLiteral("Retorno WS"));
    paginas_->addTab(xmlEnviado_, QStringLiteral("XML Enviado"));
    paginas_->addTab(xmlRetorno_, QStringLiteral("XML Retorno"));
    // Only after addTab, since the page is looked up by its position in the tabs. Hiding keeps the
    // tab in place, so the positions of the others do not shift.
    definirPaginaVisivel(PaginaXml::RetornoWs, false);
    definirPaginaVisivel(PaginaXml::XmlRetorno, false);

    dataCertificado_->setObjectName(QStringLiteral("edtVencimentoCertificado"));
    dataCertificado_->setReadOnly(true);
    dataCertificado_->setFocusPolicy(Qt::NoFocus);
    dataCertificado_->setFixedWidth(110);
    btn1_->setObjectName(QStringLiteral("btn1"));
    btn1_->setMinimumSize(110, 46);
    // An explicit hide also holds when the window itself is shown; the button appears only through
    // botaoVisualizar.
    btn1_->hide();
    btn2_->setObjectName(QStringLiteral("btn2"));
    btn2_->setMinimumSize(110, 46);
    btn2_->setDefault(true);

    auto* barra = new QHBoxLayout;
    barra->addWidget(new QLabel(QStringLiteral("Vencimento Certificado:")));
    barra->addWidget(dataCertificado_);
    barra->addStretch();
    barra->addWidget(btn1_);
    barra->addWidget(btn2_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(paginas_, 1);
    layout->addLayout(barra);

    // Ctrl+Tab and Ctrl+Shift+Tab go through the visible pages from any control, the close
    // button too; the page chosen takes the keyboard.
    auto* seguinte = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this);
    connect(seguinte, &QShortcut::activated, this, [this] { irParaPagina(1); });
    auto* anterior = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), this);
    connect(anterior, &QShortcut::activated, this, [this] { irParaPagina(-1); });
    connect(btn1_, &QPushButton::clicked, this, [this] {
        // Tested at the click and not when connecting, so the owner may set the callback after
        // construction; until then the click does nothing.
        if (aoVisualizar) {
            aoVisualizar();
        }
    });
    // The button and Escape both go through close(), so closeEvent, and with it aoFechar, runs for
    // either.
    connect(btn2_, &QPushButton::clicked, this, &QWidget::close);
    // The window's key preview: Escape closes from whatever control has the focus.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
}

void JanelaPrincipalQt::definirMemo(const QString& texto) {
    memo_->setPlainText(texto);
}

void JanelaPrincipalQt::irParaPagina(int passo) {
    const int total = paginas_->count();
    // Tries each of the other pages once at most, so the loop ends with nothing changed when no
    // other page is visible.
    for (int indice = paginas_->currentIndex() + passo, vistas = 1; vistas < total;
         indice += passo, ++vistas) {
        // Wraps in both directions. With 4 pages, going back from 0 gives -1, then -1 + 4 = 3;
        // going on from 3 gives 4, then 0. Adding total is needed because % keeps the minus sign.
        const int pagina = (indice % total + total) % total;
        if (paginas_->isTabVisible(pagina)) {
            paginas_->setCurrentIndex(pagina);
            paginas_->widget(pagina)->setFocus();
            return;
        }
    }
}

void JanelaPrincipalQt::definirPaginaVisivel(PaginaXml pagina, bool visivel) {
    // The parameter hides the method of the same name, hence this->.
    paginas_->setTabVisible(paginas_->indexOf(&this->pagina(pagina)), visivel);
}

// XmlRetorno leaves the switch and is served by the final return, so the function returns a page
// on every path.
QPlainTextEdit& JanelaPrincipalQt::pagina(PaginaXml pagina) {
    switch (pagina) {
        case PaginaXml::RetornoWs:
            return *retornoWs_;
        case PaginaXml::XmlEnviado:
            return *xmlEnviado_;
        case PaginaXml::XmlRetorno:
            break;
    }
    return *xmlRetorno_;
}

void JanelaPrincipalQt::mostrarConteudo(PaginaXml pagina, const QString& conteudo) {
    this->pagina(pagina).setPlainText(indentado(conteudo));
}

void JanelaPrincipalQt::botaoVisualizar(bool visivel, const QString& legenda) {
    btn1_->setText(legenda);
    btn1_->setVisible(visivel);
}

void JanelaPrincipalQt::vencimentoCertificado(const QString& dataVencimento, bool alerta) {
    dataCertificado_->setText(dataVencimento);
    // The empty style sheet removes the red left by an earlier call with the alert on.
    dataCertificado_->setStyleSheet(alerta ? QStringLiteral("color: #d00000; font-weight: bold;")
                                           : QString());
}

// The window is hidden only after this handler returns, so aoFechar runs while close() is still in
// progress.
void JanelaPrincipalQt::closeEvent(QCloseEvent* evento) {
    evento->accept();
    if (aoFechar) {
        aoFechar();
    }
}

}  // namespace ui::qt
