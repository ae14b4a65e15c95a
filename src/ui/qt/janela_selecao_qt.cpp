// The selection window: one line of a list, or nothing.
#include "ui/qt/janela_selecao_qt.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/qt/texto_qt.h"

namespace ui::qt {

// Shows a list of texts and lets the user accept one row or cancel. The rows keep the order of
// opcoes, so after an accepted exec the current row of lista() is also the index into that vector.
JanelaSelecaoQt::JanelaSelecaoQt(const QString& titulo, const std::vector<std::string>& opcoes,
                                 QWidget* pai)
    : QDialog(pai), lista_(new QListWidget) {
    setObjectName(QStringLiteral("frmSelecao"));
    setWindowTitle(titulo);
    resize(520, 380);
    lista_->setObjectName(QStringLiteral("lstOpcoes"));
    for (const std::string& opcao : opcoes) {
        lista_->addItem(paraQt(opcao));
    }
    if (lista_->count() > 0) {
        // With the first row already current, Enter can accept at once.
        lista_->setCurrentRow(0);
    }
    auto* botoes = new QDialogButtonBox;
    QPushButton* confirmar =
        botoes->addButton(QStringLiteral("&Confirmar"), QDialogButtonBox::AcceptRole);
    botoes->addButton(QStringLiteral("&Cancelar"), QDialogButtonBox::RejectRole);
    confirmar->setDefault(true);
    // An empty list has no row to return, so only cancelling is left; itemActivated cannot fire
    // without items either.
    confirmar->setEnabled(lista_->count() > 0);
    connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(lista_, &QListWidget::itemActivated, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lista_, 1);
    layout->addWidget(botoes);
}

}  // namespace ui::qt
