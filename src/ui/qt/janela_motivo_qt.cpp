// The cancellation reason window on the desktop.
#include "ui/qt/janela_motivo_qt.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "ui/qt/limite_memo_qt.h"
#include "ui/qt/ponte_interface.h"
#include "ui/qt/texto_qt.h"

namespace ui::qt {

// Asks for a short free text and returns it, or nothing when the dialog is dismissed. aguardar
// does its work inside naInterface: it creates the dialog on first use, sets it up through
// preparar and blocks in exec until it is accepted or rejected. The same dialog serves later
// calls, so the typed text and the last limit carry over to the next request. Each change of the
// text runs limitar, which cuts the memo to the limit and refreshes the count.
DialogoMotivoQt::DialogoMotivoQt()
    : memo_(new QPlainTextEdit),
      restantes_(new QLabel),
      confirmar_(new QPushButton(QStringLiteral("&Confirmar"))) {
    setObjectName(QStringLiteral("FrmOutrasInformacoes"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::CustomizeWindowHint);
    setFixedSize(520, 190);
    memo_->setObjectName(QStringLiteral("mmInfCompl"));
    memo_->setTabChangesFocus(true);
    // The filter sees the keys before the memo does; without it Enter would only add a line break.
    memo_->installEventFilter(this);
    restantes_->setObjectName(QStringLiteral("lbLrestantes"));
    confirmar_->setDefault(true);
    auto* fechar = new QPushButton(QStringLiteral("&Fechar"));
    fechar->setObjectName(QStringLiteral("btnFechar"));
    confirmar_->setObjectName(QStringLiteral("btnConfirmar"));
    fechar->setAutoDefault(false);
    auto* barra = new QHBoxLayout;
    barra->addWidget(restantes_);
    barra->addStretch();
    barra->addWidget(confirmar_);
    barra->addWidget(fechar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memo_, 1);
    layout->addLayout(barra);
    connect(confirmar_, &QPushButton::clicked, this, &QDialog::accept);
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);
    connect(memo_, &QPlainTextEdit::textChanged, this, [this] { limitar(); });
}

void DialogoMotivoQt::preparar(const QString& titulo, const QString& legenda) {
    setWindowTitle(titulo);
    const QRegularExpressionMatch numero =
        QRegularExpression(QStringLiteral("\\d+")).match(legenda);
    // The first run of digits is the limit: "Restam 80 caracteres" gives 80. A caption without
    // digits keeps the limit of the previous call, or 80 on the first.
    if (numero.hasMatch()) {
        maximo_ = numero.captured().toInt();
    }
    limitar();  // what was typed stays when the operation asks again
    memo_->setFocus();
}

void DialogoMotivoQt::limitar() {
    cortarAoLimite(*memo_, maximo_);
    // Counted after the cut, in UTF-16 units: with a limit of 80 and 30 typed it shows 50.
    restantes_->setText(
        QStringLiteral("Restam %1 caracteres").arg(maximo_ - memo_->toPlainText().size()));
}

bool DialogoMotivoQt::eventFilter(QObject* objeto, QEvent* evento) {
    // Enter confirms: the reason is one line in the event.
    if (objeto == memo_ && evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            // Goes through the button, so key and mouse share one path to accept; returning true
            // keeps the key out of the memo.
            confirmar_->click();
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

DialogoMotivoQt* JanelaMotivoQt::dialogo() {
    if (!dialogo_) {
        dialogo_ = std::make_unique<DialogoMotivoQt>();
    }
    return dialogo_.get();
}

std::optional<std::string> JanelaMotivoQt::aguardar(std::string_view titulo,
                                                    std::string_view legenda) {
    return naInterface([&]() -> std::optional<std::string> {
        DialogoMotivoQt& janela = *dialogo();
        janela.preparar(paraQt(titulo), paraQt(legenda));
        if (janela.exec() != QDialog::Accepted) {
            return std::nullopt;
        }
        return deQt(janela.texto());
    });
}

}  // namespace ui::qt
