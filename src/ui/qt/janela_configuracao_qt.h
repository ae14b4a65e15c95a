/*
 * Shows the configuration in a form and hands back the edited values, or nothing when the user
 * leaves without saving. The port class builds the dialog on first use and keeps it; each call
 * sets the hooks, fills the form, runs it and reads it back if it was accepted. Saving here means
 * accepting the form: the values go to the caller, and no file is written in this code.
 */
#pragma once

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "ui/port/janela_configuracao.h"

namespace ui::qt {

// The configuration dialog "TfrmConfCTe": certificate, proxy, DACTE options and the
// authorisation data on screen.
class DialogoConfiguracaoQt final : public QDialog {
  public:
    DialogoConfiguracaoQt();
    void preencher(const CamposConfiguracao& campos, const QString& versao);
    CamposConfiguracao campos() const;

    // Both hooks belong to one call of aguardar(), which sets them before exec() and empties them
    // after. While they are empty, the "..." button does nothing and gravar() accepts without
    // asking.
    std::function<std::string()> escolherCertificado;
    RecusaDoCampo recusa;

    QLineEdit& certificado() { return *certificado_; }
    QLineEdit& proxyHost() { return *proxyHost_; }
    QLineEdit& proxyPorta() { return *proxyPorta_; }
    QLineEdit& proxyUsuario() { return *proxyUsuario_; }
    QLineEdit& proxySenha() { return *proxySenha_; }
    QLineEdit& numCopias() { return *numCopias_; }

  private:
    void gravar();

    // The widgets are owned by Qt's parent tree and deleted with the dialog, so these pointers
    // must not be deleted here.
    QLabel* versao_;
    QLineEdit* certificado_;
    QLineEdit* proxyHost_;
    QLineEdit* proxyPorta_;
    QLineEdit* proxyUsuario_;
    QLineEdit* proxySenha_;
    // This group may have no button checked; tipoDACTe_ has one checked once preencher() has run.
    QButtonGroup* dacteLote_;
    QButtonGroup* tipoDACTe_;
    QLineEdit* numCopias_;
    QCheckBox* exibirAutorizacao_;
};

class JanelaConfiguracaoQt final : public JanelaConfiguracao {
  public:
    std::optional<CamposConfiguracao> aguardar(
        const CamposConfiguracao& campos, std::string_view versao,
        const std::function<std::string()>& escolherCertificado,
        const RecusaDoCampo& recusa) override;

  private:
    // Null until the first aguardar(), then reused by later calls.
    std::unique_ptr<DialogoConfiguracaoQt> dialogo_;
};

}  // namespace ui::qt
