#pragma once

#include <QObject>

class QDialog;

namespace ui::qt {

// The operation windows' key preview: Enter in a one-line box moves on to the next control,
// as the clerk types a number and presses Enter; Escape closes (the dialog's own reject).
class TecladoJanelaQt final : public QObject {
  public:
    explicit TecladoJanelaQt(QDialog& janela);

  protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

  private:
    QDialog& janela_;
};

}  // namespace ui::qt
