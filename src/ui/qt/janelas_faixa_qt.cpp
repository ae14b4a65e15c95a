// The range and filter windows of operations 14, 15, 18 and 19 on the desktop.
#include "ui/qt/janelas_faixa_qt.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QRadioButton>

#include "ui/qt/ponte_interface.h"
#include "ui/qt/texto_qt.h"

namespace ui::qt {

// Four windows ask for a document range or a filter and return the fields together with the action
// chosen. Each builds its box dialog on first use and keeps it for later calls. aguardar copies
// the received fields, passes executar pointers to that copy in the order of the boxes, and turns
// the result into an action: a search from one box, or one of the buttons. Without a result it
// returns nothing. The widgets are handled inside naInterface; the protocol query window also
// shows the folder and the access key.
DialogoCaixasQt& JanelaRegeracaoQt::dialogo() {
    if (!dialogo_) {
        dialogo_ = std::make_unique<DialogoCaixasQt>(
            QStringLiteral("frmRegerarArquivoEnvioCTe"), QStringLiteral("Regerar Arquivo de Envio"),
            QStringLiteral("Código CT-e "),
            std::vector<CaixaDialogo>{
                {QStringLiteral("CT-e Inicial:"), QStringLiteral("edtCodigoCTeIni"),
                 MascaraQt::Numero, true},
                {QStringLiteral("Série:"), QStringLiteral("edtSerieIni"), MascaraQt::Serie},
                {QStringLiteral("CT-e Final:"), QStringLiteral("edtCodigoCTeFim"),
                 MascaraQt::Numero, true},
                {QStringLiteral("Série:"), QStringLiteral("edtSerieFim"), MascaraQt::Serie}},
            std::vector<BotaoDialogo>{
                {QStringLiteral("&Confirmar"), QStringLiteral("btnConfirma")}});
    }
    return *dialogo_;
}

std::optional<PedidoRegeracao> JanelaRegeracaoQt::aguardar(const CamposRegeracao& campos) {
    return naInterface([&]() -> std::optional<PedidoRegeracao> {
        // The dialog works on this copy, so the caller's fields stay as they were even when the
        // window is cancelled.
        PedidoRegeracao pedido{.campos = campos};
        CamposRegeracao& caixas = pedido.campos;
        // With the run's number already there, the clerk only confirms.
        const auto feito = dialogo().executar(
            {&caixas.CodigoCTeIni, &caixas.SerieIni, &caixas.CodigoCTeFim, &caixas.SerieFim},
            !campos.CodigoCTeIni.empty());
        if (!feito) {
            return std::nullopt;
        }
        using enum AcaoRegeracao;
        // For a search, indice is the position of the box; for a button, the position of the
        // button. The boxes run number, series, number, series, so 0 is the initial number and the
        // final number, at 2, falls in the last branch.
        pedido.acao = !feito->pesquisa     ? Confirmar
                      : feito->indice == 0 ? PesquisarInicial
                                           : PesquisarFinal;
        return pedido;
    });
}

// Creates the two labels along with the dialog, so aviso_ and chave_ can be used only after this
// method has run once.
DialogoCaixasQt& JanelaConsultaProtocoloQt::dialogo() {
    if (!dialogo_) {
        dialogo_ = std::make_unique<DialogoCaixasQt>(
            QStringLiteral("frmConsultaProtocoloCTe"), QStringLiteral("Consulta Protocolo"),
            QStringLiteral("Filtro "),
            std::vector<CaixaDialogo>{
                {QStringLiteral("CT-e:"), QStringLiteral("edtCodigoCTe"), MascaraQt::Numero, true},
                {QStringLiteral("Série:"), QStringLiteral("edtSerieCTe"), MascaraQt::Serie}},
            std::vector<BotaoDialogo>{
                {QStringLiteral("&Confirmar"), QStringLiteral("btnConsultar")},
                {QStringLiteral("&DACTe"), QStringLiteral("btnDACTE")}});
        aviso_ = new QLabel;
        aviso_->setObjectName(QStringLiteral("lblAviso"));
        aviso_->setWordWrap(true);
        chave_ = new QLabel;
        chave_->setObjectName(QStringLiteral("lblChave"));
        // Lets the clerk select the key again if the clipboard has been overwritten since.
        chave_->setTextInteractionFlags(Qt::TextSelectableByMouse);
        chave_->setWordWrap(true);
        dialogo_->extras().addWidget(aviso_);
        dialogo_->extras().addWidget(chave_);
        // A label with word wrap can shrink to a narrow column; the minimum width keeps the folder
        // and the key readable.
        aviso_->setMinimumWidth(520);
        chave_->setMinimumWidth(520);
    }
    return *dialogo_;
}

void JanelaConsultaProtocoloQt::abrir(std::string_view pastaXML) {
    naInterface([&] {
        // Called for its effect: it makes sure that aviso_ exists before the next line uses it.
        dialogo();
        aviso_->setText(QStringLiteral("Para impressão do DACTE salvar o XML no diretório: ") +
                        paraQt(pastaXML));
    });
}

std::optional<PedidoConsultaProtocolo> JanelaConsultaProtocoloQt::aguardar(
    const CamposConsultaProtocolo& campos) {
    return naInterface([&]() -> std::optional<PedidoConsultaProtocolo> {
        PedidoConsultaProtocolo pedido{.campos = campos};
        const auto feito = dialogo().executar({&pedido.campos.numero, &pedido.campos.serie});
        if (!feito) {
            return std::nullopt;
        }
        using enum AcaoConsultaProtocolo;
        // The button positions follow the list in dialogo(): 0 is Confirmar and 1 is DACTe.
        // Changing the order there changes the meaning here.
        pedido.acao = feito->pesquisa ? Pesquisar : feito->indice == 0 ? Confirmar : DACTe;
        return pedido;
    });
}

JanelaConsultaProtocoloQt::JanelaConsultaProtocoloQt(AbrirNavegador navegador)
    : navegador_(std::move(navegador)) {}

// The portal's page cannot be filled in from here as an embedded browser would: the key goes
// to the clipboard and stays in the window for the clerk to paste.
void JanelaConsultaProtocoloQt::abrirPortal(std::string_view endereco, std::string_view chave,
                                            std::string_view pastaXML) {
    // Runs before the step onto the interface; only its result is needed there, to choose the
    // message.
    const bool aberto = navegador_(std::string(endereco));
    naInterface([&] {
        dialogo();
        // The clipboard belongs to the interface thread, so it is set inside naInterface.
        QApplication::clipboard()->setText(paraQt(chave));
        // The address is shown only when the browser did not open, so the clerk can type it in;
        // the key and the folder appear in both cases.
        chave_->setText((aberto ? QStringLiteral("Consulta aberta no navegador. ")
                                : QStringLiteral("Não foi possível abrir o navegador; acesse: ") +
                                      paraQt(endereco) + QLatin1Char('\n')) +
                        QStringLiteral("Chave de acesso (copiada): ") + paraQt(chave) +
                        QStringLiteral("\nSalve o XML autorizado em: ") + paraQt(pastaXML));
    });
}

DialogoCaixasQt& JanelaEnvioLoteQt::dialogo() {
    if (!dialogo_) {
        dialogo_ = std::make_unique<DialogoCaixasQt>(
            QStringLiteral("frmEnviarCTeLote"), QStringLiteral("Enviar CT-e em Lote"),
            QStringLiteral("Filtro:"),
            std::vector<CaixaDialogo>{
                {QStringLiteral("CT-e Inicial (F8):"), QStringLiteral("edtCodCTeIni"),
                 MascaraQt::Numero, true},
                {QStringLiteral("CT-e Final (F8):"), QStringLiteral("edtCodCteFim"),
                 MascaraQt::Numero, true},
                {QStringLiteral("Série:"), QStringLiteral("edtSerieCTe"), MascaraQt::Serie}},
            std::vector<BotaoDialogo>{
                {QStringLiteral("&Confirmar"), QStringLiteral("btnConfirma")}});
        // Built once with the dialog and not reset by aguardar, so the last choice still stands
        // when the window is shown again.
        auto* grupo = new QGroupBox(QStringLiteral("Visualizar DACTE:"));
        grupo->setObjectName(QStringLiteral("rgImprimir"));
        auto* linha = new QHBoxLayout(grupo);
        imprimir_ = new QButtonGroup(grupo);
        auto* sim = new QRadioButton(QStringLiteral("&Sim"));
        sim->setObjectName(QStringLiteral("rbSim"));
        auto* nao = new QRadioButton(QStringLiteral("&Não"));
        nao->setObjectName(QStringLiteral("rbNao"));
        // These ids are what aguardar reads back through checkedId: 0 for yes, 1 for no.
        imprimir_->addButton(sim, 0);
        imprimir_->addButton(nao, 1);
        // With one option checked from the start, checkedId does not return the -1 of an empty
        // choice.
        sim->setChecked(true);
        linha->addWidget(sim);
        linha->addWidget(nao);
        dialogo_->extras().addWidget(grupo);
        // From the series the clerk goes on to the choice, then to the confirm button.
        QWidget::setTabOrder(&dialogo_->caixa(2).edit(), sim);
        QWidget::setTabOrder(sim, &dialogo_->botao(0));
    }
    return *dialogo_;
}

std::optional<PedidoEnvioLote> JanelaEnvioLoteQt::aguardar(const FiltrosEnvioLote& filtros) {
    return naInterface([&]() -> std::optional<PedidoEnvioLote> {
        PedidoEnvioLote pedido{.campos = filtros};
        FiltrosEnvioLote& caixas = pedido.campos;
        const auto feito =
            dialogo().executar({&caixas.CodCTeIni, &caixas.CodCteFim, &caixas.SerieCTe});
        if (!feito) {
            return std::nullopt;
        }
        using enum AcaoEnvioLote;
        // Here the two numbers come first and the series last, so the final number is box 1, not 2
        // as in the regeneration window. The choice about viewing counts only on confirming.
        if (feito->pesquisa) {
            pedido.acao = feito->indice == 0 ? PesquisarInicial : PesquisarFinal;
        } else {
            pedido.acao =
                imprimir_->checkedId() == 0 ? ConfirmarVisualizando : ConfirmarSemVisualizar;
        }
        return pedido;
    });
}

DialogoCaixasQt& JanelaReimpressaoLoteQt::dialogo() {
    if (!dialogo_) {
        dialogo_ = std::make_unique<DialogoCaixasQt>(
            QStringLiteral("frmReimpressaoLote"), QStringLiteral("Reimpressão em Lote"),
            QStringLiteral("Filtro "),
            std::vector<CaixaDialogo>{
                {QStringLiteral("Data Inicial:"), QStringLiteral("edtDataIni"), MascaraQt::Data},
                {QStringLiteral("Data Final:"), QStringLiteral("edtDataFin"), MascaraQt::Data},
                {QStringLiteral("CT-e Inicial (F8):"), QStringLiteral("edtCodCTeIni"),
                 MascaraQt::Numero, true},
                {QStringLiteral("CT-e Final (F8):"), QStringLiteral("edtCodCTeFim"),
                 MascaraQt::Numero, true}},
            std::vector<BotaoDialogo>{
                {QStringLiteral("&Confirmar"), QStringLiteral("btnConfirma")}});
    }
    return *dialogo_;
}

std::optional<PedidoReimpressao> JanelaReimpressaoLoteQt::aguardar(
    const FiltrosReimpressao& filtros, const SaidaDoFiltro& aoSair) {
    return naInterface([&]() -> std::optional<PedidoReimpressao> {
        PedidoReimpressao pedido{.campos = filtros};
        // A reference into pedido: the exit callback and the dialog's boxes work on the same
        // fields that are returned.
        FiltrosReimpressao& caixas = pedido.campos;
        DialogoCaixasQt& janela = dialogo();
        // Passes the position of the box just left to aoSair together with the current fields, and
        // hands its answer back to the dialog. Without an aoSair the answer is empty.
        janela.aoSairDaCaixa = [&](std::size_t caixa) -> std::optional<std::size_t> {
            return aoSair ? aoSair(caixas, caixa) : std::nullopt;
        };
        const auto feito = janela.executar(
            {&caixas.DataIni, &caixas.DataFin, &caixas.CodCTeIni, &caixas.CodCTeFim});
        // The dialog outlives this call but the callback refers to its locals, so it must be
        // removed before they go out of scope.
        janela.aoSairDaCaixa = {};
        if (!feito) {
            return std::nullopt;
        }
        using enum AcaoReimpressao;
        // The two dates take positions 0 and 1, so a search from box 2 is for the initial number
        // and one from box 3 for the final.
        pedido.acao = !feito->pesquisa     ? Confirmar
                      : feito->indice == 2 ? PesquisarInicial
                                           : PesquisarFinal;
        return pedido;
    });
}

}  // namespace ui::qt
