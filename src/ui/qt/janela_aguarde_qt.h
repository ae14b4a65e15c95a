#pragma once

#include <QLabel>
#include <QWidget>
#include <cstddef>

namespace ui::qt {

// The waiting window "TfrmAguarde": modeless, no close control, a text and a version line.
// Shown again while open with the same text, it counts the items of a lot.
class JanelaAguardeQt final : public QWidget {
  public:
    JanelaAguardeQt();
    void mostrar(const QString& texto, const QString& linhaVersao);
    void fechar();
    void progresso(std::size_t item, std::size_t total);
    QString texto() const { return texto_->text(); }
    QString progresso() const { return progresso_->text(); }

  private:
    QLabel* texto_;
    QLabel* progresso_;
    QLabel* versao_;
    QString ultimoTexto_;
    int repeticoes_ = 0;
};

}  // namespace ui::qt
