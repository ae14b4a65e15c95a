#pragma once

#include <QComboBox>
#include <QDialog>
#include <QEventLoop>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <memory>
#include <optional>

#include "ui/port/janela_carta_correcao.h"

namespace ui::qt {

// The window "Carta de Correção Eletrônica": the letter being composed on "Cadastro" with its
// item panel, the letters already registered on "Consulta". It stays on screen for the whole
// operation and is disabled while the operation works on what the user asked.
class DialogoCartaCorrecaoQt final : public QDialog {
  public:
    DialogoCartaCorrecaoQt();

    std::optional<PedidoCarta> aguardar(const TelaCartaCorrecao& tela);
    std::optional<ItemDigitado> painelItem(const TelaCartaCorrecao& tela,
                                           const std::vector<GrupoCorrecao>& grupos);
    void dica(const QString& texto);

    QTableWidget& pendentes() { return *pendentes_; }
    QTableWidget& registradas() { return *registradas_; }
    QTabWidget& paginas() { return *paginas_; }
    QComboBox& grupo() { return *grupo_; }
    QComboBox& campo() { return *campo_; }
    QComboBox& valor() { return *valor_; }
    QLineEdit& nroItem() { return *nroItem_; }
    QLabel& aviso() { return *aviso_; }

  protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void reject() override;

  private:
    void mostrarTela(const TelaCartaCorrecao& tela);
    void pedir(AcaoCarta acao, std::size_t indice = 0);
    void escolherGrupo(int indice);
    void escolherCampo(int indice);
    void fecharPainel(bool incluir);

    QWidget* conteudo_;
    QLabel* cabecalho_;
    QTabWidget* paginas_;
    QTableWidget* pendentes_;
    QTableWidget* registradas_;
    QGroupBox* painel_;
    QComboBox* grupo_;
    QComboBox* campo_;
    QComboBox* valor_;
    QLineEdit* nroItem_;
    QLabel* aviso_;
    QPushButton* enviar_;
    QPushButton* imprimir_;
    QPushButton* fechar_;

    const std::vector<GrupoCorrecao>* grupos_ = nullptr;
    std::vector<std::string> cidades_;
    QEventLoop* espera_ = nullptr;
    std::optional<PedidoCarta> pedido_;
    std::optional<bool> incluir_;    // the panel's answer
    bool painelPreenchido_ = false;  // kept for the next call after a hint
};

class JanelaCartaCorrecaoQt final : public JanelaCartaCorrecao {
  public:
    ~JanelaCartaCorrecaoQt() override;
    std::optional<PedidoCarta> aguardar(const TelaCartaCorrecao& tela) override;
    std::optional<ItemDigitado> painelItem(const TelaCartaCorrecao& tela,
                                           const std::vector<GrupoCorrecao>& grupos) override;
    void dica(std::string_view texto) override;
    DialogoCartaCorrecaoQt& dialogo();

  private:
    std::unique_ptr<DialogoCartaCorrecaoQt> dialogo_;
};

}  // namespace ui::qt
