#pragma once

#include <QDialog>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/qt/caixa_numero_qt.h"

namespace ui::qt {

struct CaixaDialogo {
    QString rotulo;
    QString nome;
    MascaraQt mascara;
    bool pesquisa = false;
};

struct BotaoDialogo {
    QString legenda;
    QString nome;
};

// What the user did in a window of boxes: pressed a button (its index) or searched from a box
// (its index).
struct PedidoDialogo {
    bool pesquisa = false;
    std::size_t indice = 0;
};

// An operation window of boxes in a group, with its buttons and "Fechar": the range and filter
// windows share it. Enter moves on, F8 searches, Escape closes.
class DialogoCaixasQt final : public QDialog {
  public:
    DialogoCaixasQt(const QString& nome, const QString& titulo, const QString& grupo,
                    std::vector<CaixaDialogo> caixas, std::vector<BotaoDialogo> botoes);

    // Shows `valores` in the boxes (one per box), waits and writes back what was typed;
    // nothing when the window was closed. The focus starts on the first box, or on the first
    // button when `focoNoBotao`.
    std::optional<PedidoDialogo> executar(const std::vector<std::string*>& valores,
                                          bool focoNoBotao = false);

    // Told, after the focus has moved on, which box was left, with the values written back;
    // may change them and return the box the focus goes back to.
    std::function<std::optional<std::size_t>(std::size_t caixa)> aoSairDaCaixa;

    QVBoxLayout& extras() { return *extras_; }  // controls below the group
    CaixaNumeroQt& caixa(std::size_t indice) { return *caixas_.at(indice); }
    QPushButton& botao(std::size_t indice) { return *botoes_.at(indice); }

  private:
    void lerCaixas();
    void sairDaCaixa(std::size_t indice);

    std::vector<CaixaNumeroQt*> caixas_;
    std::vector<QPushButton*> botoes_;
    QVBoxLayout* extras_;
    std::vector<std::string*> valores_;
    PedidoDialogo pedido_;
    bool tratandoSaida_ = false;
};

}  // namespace ui::qt
