#pragma once

class QPlainTextEdit;

namespace ui::qt {

// Cuts the memo's text to `maximo` characters, keeping the cursor at its end.
void cortarAoLimite(QPlainTextEdit& memo, int maximo);

// A memo that takes no more than `maximo` characters, typed or pasted.
void limitarMemo(QPlainTextEdit& memo, int maximo);

}  // namespace ui::qt
