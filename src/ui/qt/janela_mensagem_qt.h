#pragma once

#include <QDialog>
#include <QPushButton>

#include "ui/port/message_window.h"

namespace ui::qt {

// The shared message window "TfrmMensagemQV": a title, the text and Ok or Sim/Não; it grows
// to fit the text. Accepted means "Ok" or "Sim".
class JanelaMensagemQt final : public QDialog {
  public:
    JanelaMensagemQt(const QString& titulo, const QString& texto, Botoes botoes,
                     QWidget* pai = nullptr);
    QPushButton& botaoConfirmar() { return *confirmar_; }
    QPushButton* botaoNao() { return nao_; }

  private:
    QPushButton* confirmar_;
    QPushButton* nao_ = nullptr;
};

}  // namespace ui::qt
