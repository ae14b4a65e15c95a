// The shared window of boxes of the range and filter operations.
#include "ui/qt/dialogo_caixas_qt.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

#include "ui/qt/teclado_janela_qt.h"
#include "ui/qt/texto_qt.h"

namespace ui::qt {

DialogoCaixasQt::DialogoCaixasQt(const QString& nome, const QString& titulo, const QString& grupo,
                                 std::vector<CaixaDialogo> caixas, std::vector<BotaoDialogo> botoes)
    : extras_(new QVBoxLayout) {
    setObjectName(nome);
    setWindowTitle(titulo);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::CustomizeWindowHint);
    new TecladoJanelaQt(*this);

    auto* quadro = new QGroupBox(grupo);
    auto* grade = new QGridLayout(quadro);
    for (std::size_t i = 0; i < caixas.size(); ++i) {
        const CaixaDialogo& definicao = caixas[i];
        auto* caixa = new CaixaNumeroQt(definicao.nome, definicao.mascara, definicao.pesquisa);
        if (definicao.mascara == MascaraQt::Serie) {
            caixa->setFixedWidth(60);
        } else {
            caixa->setMinimumWidth(130);
        }
        const int linha = static_cast<int>(i);
        grade->addWidget(new QLabel(definicao.rotulo), linha, 0);
        grade->addWidget(caixa, linha, 1, Qt::AlignLeft);
        caixa->aoPesquisar = [this, i] {
            pedido_ = {true, i};
            lerCaixas();
            accept();
        };
        caixa->aoSair = [this, i] {
            // After the focus has settled: a message shown from here must not steal it midway.
            QTimer::singleShot(0, this, [this, i] { sairDaCaixa(i); });
        };
        caixas_.push_back(caixa);
    }
    grade->setColumnStretch(2, 1);

    auto* barra = new QHBoxLayout;
    barra->addStretch();
    for (std::size_t i = 0; i < botoes.size(); ++i) {
        auto* botao = new QPushButton(botoes[i].legenda);
        botao->setObjectName(botoes[i].nome);
        botao->setMinimumWidth(100);
        botao->setDefault(i == 0);
        connect(botao, &QPushButton::clicked, this, [this, i] {
            pedido_ = {false, i};
            lerCaixas();
            accept();
        });
        barra->addWidget(botao);
        botoes_.push_back(botao);
    }
    auto* fechar = new QPushButton(QStringLiteral("&Fechar"));
    fechar->setObjectName(QStringLiteral("btnFechar"));
    fechar->setMinimumWidth(100);
    fechar->setAutoDefault(false);
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);
    barra->addWidget(fechar);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(quadro);
    layout->addLayout(extras_);
    layout->addLayout(barra);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void DialogoCaixasQt::lerCaixas() {
    for (std::size_t i = 0; i < caixas_.size() && i < valores_.size(); ++i) {
        *valores_[i] = deQt(caixas_[i]->texto());
    }
}

void DialogoCaixasQt::sairDaCaixa(std::size_t indice) {
    if (!aoSairDaCaixa || tratandoSaida_ || !isVisible()) {
        return;
    }
    tratandoSaida_ = true;
    lerCaixas();
    const std::optional<std::size_t> voltar = aoSairDaCaixa(indice);
    for (std::size_t i = 0; i < caixas_.size() && i < valores_.size(); ++i) {
        caixas_[i]->definirTexto(paraQt(*valores_[i]));
    }
    if (voltar && *voltar < caixas_.size()) {
        caixas_[*voltar]->setFocus();
    }
    tratandoSaida_ = false;
}

std::optional<PedidoDialogo> DialogoCaixasQt::executar(const std::vector<std::string*>& valores,
                                                       bool focoNoBotao) {
    valores_ = valores;
    for (std::size_t i = 0; i < caixas_.size() && i < valores_.size(); ++i) {
        caixas_[i]->definirTexto(paraQt(*valores_[i]));
    }
    pedido_ = {};
    if (focoNoBotao && !botoes_.empty()) {
        botoes_.front()->setFocus();
    } else if (!caixas_.empty()) {
        caixas_.front()->setFocus();
    }
    const bool aceito = exec() == QDialog::Accepted;
    valores_.clear();
    if (!aceito) {
        return std::nullopt;
    }
    return pedido_;
}

}  // namespace ui::qt
