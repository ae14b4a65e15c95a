#pragma once

#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <memory>

#include "ui/port/janela_motivo.h"

namespace ui::qt {

// The reason window "TFrmOutrasInformacoes": the memo, Confirmar, Fechar and the count of
// characters still free.
class DialogoMotivoQt final : public QDialog {
  public:
    DialogoMotivoQt();
    // The caption names the free characters at the start ("Restam 80 caracteres"): that is
    // the memo's limit.
    void preparar(const QString& titulo, const QString& legenda);
    QString texto() const { return memo_->toPlainText(); }

    QPlainTextEdit& memo() { return *memo_; }
    QLabel& restantes() { return *restantes_; }
    QPushButton& botaoConfirmar() { return *confirmar_; }

  protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

  private:
    void limitar();

    QPlainTextEdit* memo_;
    QLabel* restantes_;
    QPushButton* confirmar_;
    int maximo_ = 80;
};

class JanelaMotivoQt final : public JanelaMotivo {
  public:
    std::optional<std::string> aguardar(std::string_view titulo, std::string_view legenda) override;

  private:
    DialogoMotivoQt* dialogo();
    std::unique_ptr<DialogoMotivoQt> dialogo_;
};

}  // namespace ui::qt
