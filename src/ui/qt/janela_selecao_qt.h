#pragma once

#include <QDialog>
#include <QListWidget>
#include <string>
#include <vector>

namespace ui::qt {

// A list to pick one line from: Enter or a double click picks, Escape cancels.
class JanelaSelecaoQt final : public QDialog {
  public:
    JanelaSelecaoQt(const QString& titulo, const std::vector<std::string>& opcoes,
                    QWidget* pai = nullptr);
    QListWidget& lista() { return *lista_; }

  private:
    QListWidget* lista_;
};

}  // namespace ui::qt
