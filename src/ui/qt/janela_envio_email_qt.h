#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <optional>

#include "ui/port/envio_email_relatorio.h"

namespace ui::qt {

// The address check of the window: empty passes; see the refusals in the .cpp.
bool emailAceitoNaJanela(const QString& endereco);

// "Enviar E-mail" (TfrmEnvioEmail): recipient, subject, text and the fixed format.
class JanelaEnvioEmailQt final : public QDialog {
  public:
    explicit JanelaEnvioEmailQt(QWidget* pai = nullptr);
    // The e-mail when the user pressed "Enviar" with a recipient; nothing when closed.
    std::optional<EmailRelatorio> aguardar();

    QLineEdit& destinatario() { return *destinatario_; }
    QLineEdit& assunto() { return *assunto_; }
    QPlainTextEdit& texto() { return *texto_; }
    QComboBox& formato() { return *formato_; }

  protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

  private:
    void enviar();

    QLineEdit* destinatario_;
    QLineEdit* assunto_;
    QPlainTextEdit* texto_;
    QComboBox* formato_;
};

}  // namespace ui::qt
