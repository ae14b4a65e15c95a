// The waiting window: stays painted while the operation runs on its own thread.
#include "ui/qt/janela_aguarde_qt.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace ui::qt {

JanelaAguardeQt::JanelaAguardeQt()
    : QWidget(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint),
      texto_(new QLabel),
      progresso_(new QLabel),
      versao_(new QLabel) {
    setObjectName(QStringLiteral("frmAguarde"));
    setWindowTitle(QStringLiteral("Aguarde..."));
    setMinimumWidth(420);
    texto_->setObjectName(QStringLiteral("lblMensagem"));
    texto_->setAlignment(Qt::AlignCenter);
    texto_->setWordWrap(true);
    QFont fonte = texto_->font();
    fonte.setPointSizeF(fonte.pointSizeF() * 1.4);
    fonte.setBold(true);
    texto_->setFont(fonte);
    progresso_->setObjectName(QStringLiteral("lblProgresso"));
    progresso_->setAlignment(Qt::AlignCenter);
    progresso_->hide();
    versao_->setObjectName(QStringLiteral("lblVersao"));
    versao_->setAlignment(Qt::AlignRight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 10);
    layout->addWidget(texto_, 1);
    layout->addWidget(progresso_);
    layout->addSpacing(12);
    layout->addWidget(versao_);
}

void JanelaAguardeQt::progresso(std::size_t item, std::size_t total) {
    progresso_->setText(QStringLiteral("Item %1 de %2").arg(item).arg(total));
    progresso_->show();
    adjustSize();
}

void JanelaAguardeQt::mostrar(const QString& texto, const QString& linhaVersao) {
    // A lot shows the same text once per item: the count tells the clerk it moves on.
    repeticoes_ = isVisible() && texto == ultimoTexto_ ? repeticoes_ + 1 : 1;
    ultimoTexto_ = texto;
    texto_->setText(texto);
    versao_->setText(linhaVersao);
    progresso_->setText(QStringLiteral("Item %1").arg(repeticoes_));
    progresso_->setVisible(repeticoes_ > 1);
    adjustSize();
    if (!isVisible()) {
        const QRect tela = QGuiApplication::primaryScreen()->availableGeometry();
        move(tela.center() - rect().center());
        show();
    }
    raise();
    repaint();
}

void JanelaAguardeQt::fechar() {
    hide();
    repeticoes_ = 0;
}

}  // namespace ui::qt
