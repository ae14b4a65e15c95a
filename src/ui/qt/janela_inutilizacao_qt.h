/*
 * Asks for a range of numbers and a justification, and returns them with what the user wants done:
 * confirm, or search for the first or last number. Each of these requests ends the dialog, so a
 * search also returns to the caller, who may call again with the fields filled in. The port class
 * keeps one dialog and refills it on each call.
 */
#pragma once

#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <memory>

#include "ui/port/janela_inutilizacao.h"
#include "ui/qt/caixa_numero_qt.h"

namespace ui::qt {

// The window "Inutilizar Numeração de CT-e": the range, its series and the justification.
class DialogoInutilizacaoQt final : public QDialog {
  public:
    DialogoInutilizacaoQt();
    void preencher(const CamposInutilizacao& campos);
    CamposInutilizacao campos() const;
    // Meaningful after exec() has returned Accepted; before that it holds the reset value.
    AcaoInutilizacao acao() const { return acao_; }

    CaixaNumeroQt& codigoIni() { return *codigoIni_; }
    CaixaNumeroQt& serieIni() { return *serieIni_; }
    CaixaNumeroQt& codigoFim() { return *codigoFim_; }
    CaixaNumeroQt& serieFim() { return *serieFim_; }
    QPlainTextEdit& justificativa() { return *justificativa_; }
    QPushButton& botaoConfirmar() { return *confirmar_; }

  private:
    void pedir(AcaoInutilizacao acao);

    // Owned by Qt's parent tree and deleted with the dialog.
    CaixaNumeroQt* codigoIni_;
    CaixaNumeroQt* serieIni_;
    CaixaNumeroQt* codigoFim_;
    CaixaNumeroQt* serieFim_;
    QPlainTextEdit* justificativa_;
    QPushButton* confirmar_;
    // Written by pedir() and reset by preencher().
    AcaoInutilizacao acao_ = AcaoInutilizacao::Confirmar;
};

class JanelaInutilizacaoQt final : public JanelaInutilizacao {
  public:
    std::optional<PedidoJanelaInutilizacao> aguardar(const CamposInutilizacao& campos) override;

  private:
    // Null until the first aguardar().
    std::unique_ptr<DialogoInutilizacaoQt> dialogo_;
};

}  // namespace ui::qt
