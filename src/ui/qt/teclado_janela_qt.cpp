// Enter moves on in the operation windows' boxes.
#include "ui/qt/teclado_janela_qt.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>

namespace ui::qt {

TecladoJanelaQt::TecladoJanelaQt(QDialog& janela) : QObject(&janela), janela_(janela) {
    QApplication::instance()->installEventFilter(this);
}

bool TecladoJanelaQt::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() != QEvent::KeyPress) {
        return false;
    }
    const int tecla = static_cast<QKeyEvent*>(evento)->key();
    if (tecla != Qt::Key_Return && tecla != Qt::Key_Enter) {
        return false;
    }
    auto* caixa = qobject_cast<QLineEdit*>(objeto);
    if (caixa == nullptr || caixa->window() != &janela_) {
        return false;
    }
    // As Tab does: the next control in the window's order.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(caixa, &tab);
    return true;
}

}  // namespace ui::qt
