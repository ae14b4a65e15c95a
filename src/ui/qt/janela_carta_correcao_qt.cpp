// The correction letter window on the desktop: both pages and the item panel.
#include "ui/qt/janela_carta_correcao_qt.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QToolTip>
#include <QVBoxLayout>

#include "ui/qt/ponte_interface.h"
#include "ui/qt/texto_qt.h"

namespace ui::qt {

namespace {

constexpr int kPaginaCadastro = 0;
constexpr int kPaginaConsulta = 1;

QTableWidget* tabela(const QString& nome, const QStringList& colunas, const QString& vazio) {
    auto* nova = new QTableWidget(0, static_cast<int>(colunas.size()));
    nova->setObjectName(nome);
    nova->setHorizontalHeaderLabels(colunas);
    nova->horizontalHeader()->setStretchLastSection(true);
    nova->verticalHeader()->hide();
    nova->setSelectionBehavior(QAbstractItemView::SelectRows);
    nova->setSelectionMode(QAbstractItemView::SingleSelection);
    nova->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The grid's empty text, over its empty rows.
    auto* textoVazio = new QLabel(vazio);
    textoVazio->setObjectName(nome + QStringLiteral("Vazio"));
    textoVazio->setEnabled(false);
    (new QVBoxLayout(nova->viewport()))->addWidget(textoVazio, 0, Qt::AlignCenter);
    return nova;
}

void preencher(QTableWidget& tabela, const std::vector<std::vector<std::string>>& linhas) {
    tabela.setRowCount(static_cast<int>(linhas.size()));
    for (int linha = 0; linha < tabela.rowCount(); ++linha) {
        const std::vector<std::string>& celulas = linhas[static_cast<std::size_t>(linha)];
        for (int coluna = 0; coluna < tabela.columnCount(); ++coluna) {
            tabela.setItem(linha, coluna,
                           new QTableWidgetItem(paraQt(celulas[static_cast<std::size_t>(coluna)])));
        }
    }
    tabela.viewport()->findChild<QLabel*>()->setVisible(linhas.empty());
    tabela.resizeColumnsToContents();
    tabela.horizontalHeader()->setStretchLastSection(true);
    if (tabela.rowCount() > 0 && tabela.currentRow() < 0) {
        tabela.selectRow(0);
    }
}

}  // namespace

DialogoCartaCorrecaoQt::DialogoCartaCorrecaoQt()
    : conteudo_(new QWidget),
      cabecalho_(new QLabel),
      paginas_(new QTabWidget),
      pendentes_(tabela(QStringLiteral("grdCadastro"),
                        {QStringLiteral("Nº Correção"), QStringLiteral("Grupo Alterado"),
                         QStringLiteral("Campo Alterado"), QStringLiteral("Valor Alterado"),
                         QStringLiteral("Nº Item Alterado")},
                        QStringLiteral("Pressione INSERT para inserir"))),
      registradas_(
          tabela(QStringLiteral("grdConsulta"),
                 {QStringLiteral("Nº Registro"), QStringLiteral("Nº Correção"),
                  QStringLiteral("Protocolo Autorização"), QStringLiteral("Data Autorização"),
                  QStringLiteral("Grupo Alterado"), QStringLiteral("Campo Alterado"),
                  QStringLiteral("Valor Alterado"), QStringLiteral("Nº Item Alterado")},
                 QStringLiteral("Nenhum registro"))),
      painel_(new QGroupBox(QStringLiteral("Item da correção"))),
      grupo_(new QComboBox),
      campo_(new QComboBox),
      valor_(new QComboBox),
      nroItem_(new QLineEdit),
      aviso_(new QLabel),
      enviar_(new QPushButton(QStringLiteral("&Enviar\nCCe"))),
      imprimir_(new QPushButton(QStringLiteral("&Imprimir"))),
      fechar_(new QPushButton(QStringLiteral("&Fechar"))) {
    setObjectName(QStringLiteral("frmCadCartaCorrecao"));
    setWindowTitle(QStringLiteral("Carta de Correção Eletrônica"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::CustomizeWindowHint);
    setModal(true);
    resize(900, 560);

    cabecalho_->setObjectName(QStringLiteral("lblCabecalho"));
    cabecalho_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    grupo_->setObjectName(QStringLiteral("cbbGrupoAlterado"));
    campo_->setObjectName(QStringLiteral("cbbCampoAlterado"));
    valor_->setObjectName(QStringLiteral("edtValorAlterado"));
    valor_->setMinimumWidth(360);
    nroItem_->setObjectName(QStringLiteral("edtNroItemAlterado"));
    nroItem_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,3}")), nroItem_));
    nroItem_->setMaximumWidth(80);
    aviso_->setObjectName(QStringLiteral("lblDica"));
    aviso_->setStyleSheet(QStringLiteral("color: #b00000;"));
    auto* incluir = new QPushButton(QStringLiteral("In&cluir"));
    incluir->setObjectName(QStringLiteral("btnIncluir"));
    auto* cancelar = new QPushButton(QStringLiteral("Ca&ncelar"));
    cancelar->setObjectName(QStringLiteral("btnCancelar"));
    auto* formulario = new QFormLayout;
    formulario->addRow(QStringLiteral("Grupo Alterado:"), grupo_);
    formulario->addRow(QStringLiteral("Campo Alterado:"), campo_);
    formulario->addRow(QStringLiteral("Valor Alterado:"), valor_);
    formulario->addRow(QStringLiteral("Nº Item Alterado:"), nroItem_);
    auto* botoesPainel = new QHBoxLayout;
    botoesPainel->addWidget(aviso_, 1);
    botoesPainel->addWidget(incluir);
    botoesPainel->addWidget(cancelar);
    auto* colunaPainel = new QVBoxLayout(painel_);
    colunaPainel->addLayout(formulario);
    colunaPainel->addLayout(botoesPainel);
    painel_->hide();

    auto* cadastro = new QWidget;
    auto* colunaCadastro = new QVBoxLayout(cadastro);
    colunaCadastro->addWidget(pendentes_, 1);
    colunaCadastro->addWidget(painel_);
    paginas_->addTab(cadastro, QStringLiteral("Cadastro"));
    paginas_->addTab(registradas_, QStringLiteral("Consulta"));

    enviar_->setObjectName(QStringLiteral("btnEnviar"));
    imprimir_->setObjectName(QStringLiteral("btnImprimir"));
    fechar_->setObjectName(QStringLiteral("btnFechar"));
    for (QPushButton* botao : {enviar_, imprimir_, fechar_}) {
        botao->setAutoDefault(false);
        botao->setMinimumSize(100, 44);
    }
    auto* barra = new QHBoxLayout;
    barra->addStretch();
    barra->addWidget(enviar_);
    barra->addWidget(imprimir_);
    barra->addWidget(fechar_);

    // What is disabled while the operation works: the window itself stays active, so its
    // mnemonics keep working when it comes back.
    auto* layout = new QVBoxLayout(conteudo_);
    layout->addWidget(cabecalho_);
    layout->addWidget(paginas_, 1);
    layout->addLayout(barra);
    auto* janela = new QVBoxLayout(this);
    janela->setContentsMargins(0, 0, 0, 0);
    janela->addWidget(conteudo_);

    pendentes_->installEventFilter(this);
    registradas_->installEventFilter(this);
    connect(grupo_, &QComboBox::currentIndexChanged, this, [this](int i) { escolherGrupo(i); });
    connect(campo_, &QComboBox::currentIndexChanged, this, [this](int i) { escolherCampo(i); });
    connect(incluir, &QPushButton::clicked, this, [this] { fecharPainel(true); });
    connect(cancelar, &QPushButton::clicked, this, [this] { fecharPainel(false); });
    connect(enviar_, &QPushButton::clicked, this, [this] {
        if (paginas_->currentIndex() == kPaginaConsulta) {
            pedir(AcaoCarta::Reenviar,
                  static_cast<std::size_t>(std::max(registradas_->currentRow(), 0)));
        } else {
            pedir(AcaoCarta::Enviar);
        }
    });
    connect(imprimir_, &QPushButton::clicked, this, [this] {
        pedir(AcaoCarta::Imprimir,
              static_cast<std::size_t>(std::max(registradas_->currentRow(), 0)));
    });
    connect(fechar_, &QPushButton::clicked, this, &QDialog::reject);
    connect(paginas_, &QTabWidget::currentChanged, this,
            [this](int pagina) { imprimir_->setEnabled(pagina == kPaginaConsulta); });
    imprimir_->setEnabled(false);
}

void DialogoCartaCorrecaoQt::mostrarTela(const TelaCartaCorrecao& tela) {
    cabecalho_->setText(QStringLiteral("CT-e: %1   Série: %2   Chave: %3\nAmbiente: %4   Nº "
                                       "Correção: %5")
                            .arg(paraQt(tela.codigo_crt), paraQt(tela.serie_crt),
                                 paraQt(tela.chave), paraQt(tela.ambiente))
                            .arg(tela.numeroSequencial));
    std::vector<std::vector<std::string>> linhas;
    for (const LinhaCorrecao& item : tela.pendentes) {
        linhas.push_back({std::to_string(tela.numeroSequencial), item.grupo, item.campo, item.valor,
                          item.nroItem});
    }
    preencher(*pendentes_, linhas);
    linhas.clear();
    for (const LinhaRegistrada& carta : tela.registradas) {
        linhas.push_back({carta.noReg, carta.nroCor, carta.protocolo, carta.dataAutorizacao,
                          carta.item.grupo, carta.item.campo, carta.item.valor,
                          carta.item.nroItem});
    }
    preencher(*registradas_, linhas);
    cidades_ = tela.cidades;
}

std::optional<PedidoCarta> DialogoCartaCorrecaoQt::aguardar(const TelaCartaCorrecao& tela) {
    mostrarTela(tela);
    painel_->hide();
    conteudo_->setEnabled(true);
    if (!isVisible()) {
        paginas_->setCurrentIndex(kPaginaCadastro);
        show();
    }
    raise();
    activateWindow();
    pendentes_->setFocus();
    pedido_.reset();
    painelPreenchido_ = false;
    QEventLoop espera;
    espera_ = &espera;
    espera.exec();
    espera_ = nullptr;
    if (!pedido_) {
        hide();
        return std::nullopt;
    }
    // The operation works on the request with the window in sight; a letter sent closes it.
    conteudo_->setEnabled(false);
    if (pedido_->acao == AcaoCarta::Enviar || pedido_->acao == AcaoCarta::Reenviar) {
        hide();
    }
    return pedido_;
}

void DialogoCartaCorrecaoQt::pedir(AcaoCarta acao, std::size_t indice) {
    if (espera_ == nullptr) {
        return;
    }
    pedido_ = PedidoCarta{acao, indice};
    espera_->quit();
}

void DialogoCartaCorrecaoQt::reject() {
    if (painel_->isVisible()) {
        fecharPainel(false);  // Escape with the panel open cancels the item only
        return;
    }
    pedido_.reset();
    if (espera_ != nullptr) {
        espera_->quit();
    } else {
        hide();
    }
}

bool DialogoCartaCorrecaoQt::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress && !painel_->isVisible()) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (objeto == pendentes_ && tecla == Qt::Key_Insert) {
            pedir(AcaoCarta::Inserir);
            return true;
        }
        if (objeto == pendentes_ && tecla == Qt::Key_Delete && pendentes_->currentRow() >= 0) {
            pedir(AcaoCarta::Excluir, static_cast<std::size_t>(pendentes_->currentRow()));
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

std::optional<ItemDigitado> DialogoCartaCorrecaoQt::painelItem(
    const TelaCartaCorrecao& tela, const std::vector<GrupoCorrecao>& grupos) {
    cidades_ = tela.cidades;
    // After a hint the panel keeps what was typed, for the clerk to mend.
    if (!painelPreenchido_ || grupos_ != &grupos) {
        grupos_ = &grupos;
        const QSignalBlocker bloqueio(grupo_);
        grupo_->clear();
        for (const GrupoCorrecao& grupo : grupos) {
            grupo_->addItem(paraQt(grupo.descricao));
        }
        grupo_->setCurrentIndex(-1);
        campo_->clear();
        valor_->clear();
        nroItem_->clear();
        aviso_->clear();
    }
    painelPreenchido_ = false;
    conteudo_->setEnabled(true);
    enviar_->setEnabled(false);
    fechar_->setEnabled(false);
    painel_->show();
    grupo_->setFocus();
    incluir_.reset();
    QEventLoop espera;
    espera_ = &espera;
    while (!incluir_) {
        espera.exec();
    }
    espera_ = nullptr;
    painel_->hide();
    enviar_->setEnabled(true);
    fechar_->setEnabled(true);
    if (!*incluir_) {
        return std::nullopt;
    }
    conteudo_->setEnabled(false);
    ItemDigitado item;
    const int indiceGrupo = grupo_->currentIndex();
    if (indiceGrupo >= 0) {
        const GrupoCorrecao& grupo = grupos[static_cast<std::size_t>(indiceGrupo)];
        item.grupo = std::string(grupo.valor);
        const int indiceCampo = campo_->currentIndex();
        if (indiceCampo >= 0 && static_cast<std::size_t>(indiceCampo) < grupo.campos.size()) {
            item.campo = std::string(grupo.campos[static_cast<std::size_t>(indiceCampo)].valor);
        }
    }
    item.valor = deQt(valor_->currentText());
    item.nroItem = deQt(nroItem_->text());
    painelPreenchido_ = true;  // kept only if the operation comes back with a hint
    return item;
}

void DialogoCartaCorrecaoQt::fecharPainel(bool incluir) {
    incluir_ = incluir;
    if (espera_ != nullptr) {
        espera_->quit();
    }
}

void DialogoCartaCorrecaoQt::escolherGrupo(int indice) {
    const QSignalBlocker bloqueio(campo_);
    campo_->clear();
    valor_->clear();
    if (grupos_ != nullptr && indice >= 0) {
        for (const CampoCorrecao& campo : (*grupos_)[static_cast<std::size_t>(indice)].campos) {
            campo_->addItem(paraQt(campo.descricao));
        }
    }
    campo_->setCurrentIndex(-1);
}

// The value box becomes the field's editor: a fixed list, the clients' cities or typed text.
void DialogoCartaCorrecaoQt::escolherCampo(int indice) {
    valor_->clear();
    valor_->setEditable(true);
    const int indiceGrupo = grupo_->currentIndex();
    if (grupos_ == nullptr || indiceGrupo < 0 || indice < 0) {
        return;
    }
    const GrupoCorrecao& grupo = (*grupos_)[static_cast<std::size_t>(indiceGrupo)];
    if (static_cast<std::size_t>(indice) >= grupo.campos.size()) {
        return;
    }
    const EditorValor& editor = grupo.campos[static_cast<std::size_t>(indice)].editor;
    if (editor.tipo == TipoEditor::Lista) {
        valor_->setEditable(false);
        for (const std::string_view opcao : editor.opcoes) {
            valor_->addItem(paraQt(opcao));
        }
        valor_->setCurrentIndex(std::max(valor_->findText(paraQt(editor.preSelecionado)), 0));
    } else if (editor.tipo == TipoEditor::ListaCidades) {
        for (const std::string& cidade : cidades_) {
            valor_->addItem(paraQt(cidade));
        }
        valor_->setCurrentIndex(-1);
    }
    valor_->setToolTip(editor.tipo == TipoEditor::Mascara ? paraQt(editor.mascara) : QString());
}

// The balloon of the box at fault, and the same text in the panel.
void DialogoCartaCorrecaoQt::dica(const QString& texto) {
    aviso_->setText(texto);
    QWidget* caixa = valor_;
    if (texto.startsWith(QStringLiteral("Grupo"))) {
        caixa = grupo_;
    } else if (texto.startsWith(QStringLiteral("Campo")) ||
               texto.startsWith(QStringLiteral("Registro"))) {
        caixa = campo_;
    }
    caixa->setFocus();
    QToolTip::showText(caixa->mapToGlobal(QPoint(0, caixa->height())), texto, caixa);
}

JanelaCartaCorrecaoQt::~JanelaCartaCorrecaoQt() = default;

DialogoCartaCorrecaoQt& JanelaCartaCorrecaoQt::dialogo() {
    if (!dialogo_) {
        dialogo_ = std::make_unique<DialogoCartaCorrecaoQt>();
    }
    return *dialogo_;
}

std::optional<PedidoCarta> JanelaCartaCorrecaoQt::aguardar(const TelaCartaCorrecao& tela) {
    return naInterface([&] { return dialogo().aguardar(tela); });
}

std::optional<ItemDigitado> JanelaCartaCorrecaoQt::painelItem(
    const TelaCartaCorrecao& tela, const std::vector<GrupoCorrecao>& grupos) {
    return naInterface([&] { return dialogo().painelItem(tela, grupos); });
}

void JanelaCartaCorrecaoQt::dica(std::string_view texto) {
    naInterface([&] { dialogo().dica(paraQt(texto)); });
}

}  // namespace ui::qt
