// The number-voiding window on the desktop.
#include "ui/qt/janela_inutilizacao_qt.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/qt/limite_memo_qt.h"
#include "ui/qt/ponte_interface.h"
#include "ui/qt/teclado_janela_qt.h"
#include "ui/qt/texto_qt.h"

namespace ui::qt {

namespace {

constexpr int kLimiteJustificativa = 80;

}  // namespace

// The two number boxes and "Confirmar" all end the dialog through pedir(), each with its own
// action, while "Fechar" goes through reject(). The caller tells them apart by the action it gets
// back.
DialogoInutilizacaoQt::DialogoInutilizacaoQt()
    : codigoIni_(new CaixaNumeroQt(QStringLiteral("edtCodigoCTeIni"), MascaraQt::Numero, true)),
      serieIni_(new CaixaNumeroQt(QStringLiteral("edtSerieIni"), MascaraQt::Serie, false)),
      codigoFim_(new CaixaNumeroQt(QStringLiteral("edtCodigoCTeFim"), MascaraQt::Numero, true)),
      serieFim_(new CaixaNumeroQt(QStringLiteral("edtSerieFim"), MascaraQt::Serie, false)),
      justificativa_(new QPlainTextEdit),
      confirmar_(new QPushButton(QStringLiteral("&Confirmar"))) {
    setObjectName(QStringLiteral("frmInutilizaCTe"));
    setWindowTitle(QStringLiteral("Inutilizar Numeração de CT-e"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::CustomizeWindowHint);
    new TecladoJanelaQt(*this);

    auto* faixa = new QGridLayout;
    faixa->addWidget(new QLabel(QStringLiteral("CT-e Inicial (F8):")), 0, 0);
    faixa->addWidget(codigoIni_, 0, 1);
    faixa->addWidget(new QLabel(QStringLiteral("Série:")), 0, 2);
    faixa->addWidget(serieIni_, 0, 3);
    faixa->addWidget(new QLabel(QStringLiteral("CT-e Final (F8):")), 1, 0);
    faixa->addWidget(codigoFim_, 1, 1);
    faixa->addWidget(new QLabel(QStringLiteral("Série:")), 1, 2);
    faixa->addWidget(serieFim_, 1, 3);
    serieIni_->setFixedWidth(60);
    serieFim_->setFixedWidth(60);

    justificativa_->setObjectName(QStringLiteral("cxmmJustificativa"));
    // Keeps Tab for moving between fields, so the keyboard can leave the memo.
    justificativa_->setTabChangesFocus(true);
    justificativa_->setFixedHeight(70);
    limitarMemo(*justificativa_, kLimiteJustificativa);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    auto* fechar = new QPushButton(QStringLiteral("&Fechar"));
    fechar->setObjectName(QStringLiteral("btnFechar"));
    confirmar_->setObjectName(QStringLiteral("btnConfirmar"));
    confirmar_->setDefault(true);
    fechar->setAutoDefault(false);
    botoes->addWidget(confirmar_);
    botoes->addWidget(fechar);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(faixa);
    layout->addWidget(new QLabel(QStringLiteral("Justificativa:")));
    layout->addWidget(justificativa_);
    layout->addLayout(botoes);
    // Has to come after the layout is filled, because the size hint depends on it. expandedTo()
    // takes the larger value on each axis: a hint of 380 by 220 becomes 460 by 220.
    setFixedSize(sizeHint().expandedTo(QSize(460, 0)));

    // A search closes the dialog as well: the caller receives the action with the fields typed so
    // far and can pass them to aguardar() again.
    codigoIni_->aoPesquisar = [this] { pedir(AcaoInutilizacao::PesquisarInicial); };
    codigoFim_->aoPesquisar = [this] { pedir(AcaoInutilizacao::PesquisarFinal); };
    // The final box starts as the initial one: most voidings are one number.
    codigoFim_->aoEntrar = [this] {
        // A final number already typed, as in 120 to 125, is left alone. When it is empty the
        // series is copied along with the number, replacing whatever its box held.
        if (codigoFim_->texto().isEmpty()) {
            codigoFim_->definirTexto(codigoIni_->texto());
            serieFim_->definirTexto(serieIni_->texto());
        }
    };
    connect(confirmar_, &QPushButton::clicked, this,
            [this] { pedir(AcaoInutilizacao::Confirmar); });
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);
}

// The action is stored before accept(), since aguardar() reads it once exec() has returned.
void DialogoInutilizacaoQt::pedir(AcaoInutilizacao acao) {
    acao_ = acao;
    accept();
}

// Sets all five fields again, because the same dialog serves later calls and would still show the
// previous text.
void DialogoInutilizacaoQt::preencher(const CamposInutilizacao& campos) {
    codigoIni_->definirTexto(paraQt(campos.CodigoCTeIni));
    serieIni_->definirTexto(paraQt(campos.SerieIni));
    codigoFim_->definirTexto(paraQt(campos.CodigoCTeFim));
    serieFim_->definirTexto(paraQt(campos.SerieFim));
    justificativa_->setPlainText(paraQt(campos.Justificativa));
    // Drops the action left by the previous use, which may have been a search.
    acao_ = AcaoInutilizacao::Confirmar;
    codigoIni_->setFocus();
}

// The values are positional, so their order must follow the declaration of CamposInutilizacao.
// They go out as text, with no conversion to numbers and no check that the range is in order.
CamposInutilizacao DialogoInutilizacaoQt::campos() const {
    return {deQt(codigoIni_->texto()), deQt(serieIni_->texto()), deQt(codigoFim_->texto()),
            deQt(serieFim_->texto()), deQt(justificativa_->toPlainText())};
}

std::optional<PedidoJanelaInutilizacao> JanelaInutilizacaoQt::aguardar(
    const CamposInutilizacao& campos) {
    // The dialog is created inside the lambda because Qt widgets must be made in the GUI thread;
    // it is then kept for the next call.
    return naInterface([&]() -> std::optional<PedidoJanelaInutilizacao> {
        if (!dialogo_) {
            dialogo_ = std::make_unique<DialogoInutilizacaoQt>();
        }
        dialogo_->preencher(campos);
        // Closing or "Fechar" returns nothing, and what was typed is dropped.
        if (dialogo_->exec() != QDialog::Accepted) {
            return std::nullopt;
        }
        return PedidoJanelaInutilizacao{dialogo_->acao(), dialogo_->campos()};
    });
}

}  // namespace ui::qt
