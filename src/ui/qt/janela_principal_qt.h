#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QWidget>
#include <functional>

#include "ui/port/main_window.h"

namespace ui::qt {

// The main window "QV CTe": the message memo, the XML pages, the certificate's expiry date and
// the view and close buttons. It only shows; what the buttons do is given by its owner.
class JanelaPrincipalQt final : public QWidget {
  public:
    JanelaPrincipalQt();

    void definirMemo(const QString& texto);
    void definirPaginaVisivel(PaginaXml pagina, bool visivel);
    // Indented when it is well-formed XML, as received otherwise.
    void mostrarConteudo(PaginaXml pagina, const QString& conteudo);
    // "&Visualizar" CR "DACTe": the button keeps the mnemonic and shows two lines.
    void botaoVisualizar(bool visivel, const QString& legenda);
    // Red when the certificate is about to expire or has expired.
    void vencimentoCertificado(const QString& dataVencimento, bool alerta);
    void selecionarPrimeiraPagina() { paginas_->setCurrentIndex(0); }

    std::function<void()> aoVisualizar;
    std::function<void()> aoFechar;  // the window was closed, by its button, Escape or the frame

    QPlainTextEdit& memo() { return *memo_; }
    QPushButton& botaoVisualizar() { return *btn1_; }
    QPushButton& botaoFechar() { return *btn2_; }
    QTabWidget& paginas() { return *paginas_; }
    QPlainTextEdit& pagina(PaginaXml pagina);
    QLineEdit& dataCertificado() { return *dataCertificado_; }

  protected:
    void closeEvent(QCloseEvent* evento) override;

  private:
    // The next (1) or previous (-1) visible page, which takes the keyboard.
    void irParaPagina(int passo);

    QTabWidget* paginas_;
    QPlainTextEdit* memo_;
    QPlainTextEdit* retornoWs_;
    QPlainTextEdit* xmlEnviado_;
    QPlainTextEdit* xmlRetorno_;
    QLineEdit* dataCertificado_;
    QPushButton* btn1_;
    QPushButton* btn2_;
};

}  // namespace ui::qt
