// Holds a memo to its length limit.
#include "ui/qt/limite_memo_qt.h"

#include <QPlainTextEdit>
#include <QSignalBlocker>

namespace ui::qt {

void cortarAoLimite(QPlainTextEdit& memo, int maximo) {
    QString texto = memo.toPlainText();
    if (texto.size() > maximo) {
        // setPlainText emits textChanged, which would call this function again through
        // limitarMemo.
        const QSignalBlocker bloqueio(&memo);
        texto.truncate(maximo);
        memo.setPlainText(texto);
        memo.moveCursor(QTextCursor::End);
    }
}

void limitarMemo(QPlainTextEdit& memo, int maximo) {
    // With the memo as context object the connection ends when the memo is destroyed, so the
    // captured reference cannot dangle.
    QObject::connect(&memo, &QPlainTextEdit::textChanged, &memo,
                     [&memo, maximo] { cortarAoLimite(memo, maximo); });
}

}  // namespace ui::qt
