// The number box with its mask, zero fill and F8 search.
#include "ui/qt/caixa_numero_qt.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QRegularExpressionValidator>

namespace ui::qt {

QString preencherZeros(const QString& texto, int digitos) {
    const QString limpo = texto.trimmed();
    if (limpo.isEmpty() || limpo.size() >= digitos) {
        return limpo;
    }
    return limpo.rightJustified(digitos, QLatin1Char('0'));
}

CaixaNumeroQt::CaixaNumeroQt(const QString& nome, MascaraQt mascara, bool pesquisa)
    : edit_(new QLineEdit),
      digitos_(mascara == MascaraQt::Numero  ? 6
               : mascara == MascaraQt::Serie ? 3
                                             : 0) {
    setObjectName(nome);
    edit_->setObjectName(nome + QStringLiteral("Edit"));
    // The date boxes take only digits and "/", as the clerk types them.
    const QString padrao =
        digitos_ > 0 ? QStringLiteral("\\d{0,%1}").arg(digitos_) : QStringLiteral("[0-9/]{0,10}");
    edit_->setValidator(new QRegularExpressionValidator(QRegularExpression(padrao), edit_));
    edit_->setMaxLength(digitos_ > 0 ? digitos_ : 10);
    if (mascara == MascaraQt::Data) {
        edit_->setPlaceholderText(QStringLiteral("dd/mm/aaaa"));
    }
    edit_->installEventFilter(this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(edit_, 1);
    if (pesquisa) {
        pesquisa_ = new QToolButton;
        pesquisa_->setObjectName(nome + QStringLiteral("Pesquisa"));
        pesquisa_->setText(QStringLiteral("..."));
        pesquisa_->setToolTip(QStringLiteral("Pesquisar (F8)"));
        pesquisa_->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(pesquisa_);
        connect(pesquisa_, &QToolButton::clicked, this, [this] { pesquisar(); });
    }
    setFocusProxy(edit_);
}

void CaixaNumeroQt::pesquisar() {
    if (aoPesquisar) {
        aoPesquisar();
    }
}

bool CaixaNumeroQt::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == edit_) {
        if (evento->type() == QEvent::KeyPress && pesquisa_ != nullptr &&
            static_cast<QKeyEvent*>(evento)->key() == Qt::Key_F8) {
            pesquisar();
            return true;
        }
        if (evento->type() == QEvent::FocusIn && aoEntrar) {
            aoEntrar();
        }
        if (evento->type() == QEvent::FocusOut) {
            if (digitos_ > 0) {
                edit_->setText(preencherZeros(edit_->text(), digitos_));
            }
            if (aoSair) {
                aoSair();
            }
        }
    }
    return QWidget::eventFilter(objeto, evento);
}

}  // namespace ui::qt
