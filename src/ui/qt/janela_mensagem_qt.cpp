// The message window: the text sized to fit, Ok or Sim/Não.
#include "ui/qt/janela_mensagem_qt.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>

namespace ui::qt {

namespace {

// Compared with the number of line breaks, not of lines: 19 breaks, or 20 lines, still make a
// label, and 20 breaks, or 21 lines, make a memo.
constexpr qsizetype kLinhasDoRotulo = 20;

}  // namespace

JanelaMensagemQt::JanelaMensagemQt(const QString& titulo, const QString& texto, Botoes botoes,
                                   QWidget* pai)
    : QDialog(pai),
      confirmar_(
          new QPushButton(botoes == Botoes::Ok ? QStringLiteral("&Ok") : QStringLiteral("&Sim"))) {
    setObjectName(QStringLiteral("frmMensagemQV"));
    setWindowTitle(titulo);
    // No close button is requested, so the title bar does not offer a way round the answer
    // buttons.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);

    // A short text is a label the window grows around; a long one (the line-by-line summary of
    // a range, "TfrmMensagemCTe") is a read-only memo that scrolls.
    QWidget* corpo = nullptr;
    if (texto.count(QLatin1Char('\n')) < kLinhasDoRotulo) {
        auto* rotulo = new QLabel(texto);
        rotulo->setObjectName(QStringLiteral("lblMensagem"));
        // Without this QLabel guesses the format, and a text containing tags would be shown as
        // rich text.
        rotulo->setTextFormat(Qt::PlainText);
        rotulo->setTextInteractionFlags(Qt::TextSelectableByMouse);
        rotulo->setMargin(12);
        QFont fonte = rotulo->font();
        fonte.setPointSizeF(fonte.pointSizeF() * 1.15);
        rotulo->setFont(fonte);
        // The width is measured after the font is enlarged, or the hint would be too small. On a
        // screen 1920 wide the limit is 960: a text needing 1200 is wrapped at that width, and one
        // needing 500 is left as it is.
        const int larguraMaxima = QGuiApplication::primaryScreen()->availableGeometry().width() / 2;
        if (rotulo->sizeHint().width() > larguraMaxima) {
            rotulo->setWordWrap(true);
            rotulo->setMinimumWidth(larguraMaxima);
        }
        // Sets a floor of 260 for very short texts; std::max keeps the larger minimum of a wrapped
        // label.
        rotulo->setMinimumWidth(std::max(rotulo->minimumWidth(), 260));
        corpo = rotulo;
    } else {
        auto* memo = new QPlainTextEdit(texto);
        memo->setObjectName(QStringLiteral("cxmmMensagem"));
        memo->setReadOnly(true);
        // Each line of the text stays on one row, and long ones are reached by scrolling sideways.
        memo->setLineWrapMode(QPlainTextEdit::NoWrap);
        memo->setMinimumSize(640, 420);
        corpo = memo;
    }

    auto* botoesLayout = new QHBoxLayout;
    botoesLayout->addStretch();
    // The name is the same whether the button reads "Ok" or "Sim".
    confirmar_->setObjectName(QStringLiteral("btnSim"));
    confirmar_->setDefault(true);
    confirmar_->setMinimumWidth(90);
    botoesLayout->addWidget(confirmar_);
    connect(confirmar_, &QPushButton::clicked, this, &QDialog::accept);
    // With Ok alone nao_ stays null, so callers of botaoNao() must allow for that.
    if (botoes == Botoes::SimNao) {
        nao_ = new QPushButton(QStringLiteral("&Não"));
        nao_->setObjectName(QStringLiteral("btnNao"));
        nao_->setMinimumWidth(90);
        botoesLayout->addWidget(nao_);
        connect(nao_, &QPushButton::clicked, this, &QDialog::reject);
    }
    botoesLayout->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(corpo, 1);
    layout->addLayout(botoesLayout);
    // The window takes the size its content asks for and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace ui::qt
