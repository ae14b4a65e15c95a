// The configuration dialog on the desktop.
#include "ui/qt/janela_configuracao_qt.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/qt/janela_mensagem_qt.h"
#include "ui/qt/ponte_interface.h"
#include "ui/qt/teclado_janela_qt.h"
#include "ui/qt/texto_qt.h"

namespace ui::qt {

namespace {

// The box is made without a parent; the layout it later goes into gives it one, and with it an
// owner.
QLineEdit* caixa(const QString& nome, int maximo) {
    auto* nova = new QLineEdit;
    nova->setObjectName(nome);
    nova->setMaxLength(maximo);
    return nova;
}

// The pattern accepts from zero to maximo digits, so the box can be emptied again: with maximo 5
// it is \d{0,5}, which takes "" and "8080" and refuses the letter in "80a". The validator is a
// child of the box and is deleted with it.
void soDigitos(QLineEdit& caixa, int maximo) {
    caixa.setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\d{0,%1}").arg(maximo)), &caixa));
}

// Two choices side by side in a titled group; the buttons' ids are their indexes.
QGroupBox* escolhas(const QString& titulo, const QString& nome, const QString& primeira,
                    const QString& segunda, QButtonGroup*& grupo) {
    auto* quadro = new QGroupBox(titulo);
    quadro->setObjectName(nome);
    auto* linha = new QHBoxLayout(quadro);
    // The group goes back through the reference parameter. As a child of the frame it is deleted
    // with it, so the caller keeps the pointer but does not own it.
    grupo = new QButtonGroup(quadro);
    int indice = 0;
    for (const QString& legenda : {primeira, segunda}) {
        auto* opcao = new QRadioButton(legenda);
        // The object names are the group's name plus the index, such as "rgDacteLote0" and
        // "rgDacteLote1".
        opcao->setObjectName(nome + QString::number(indice));
        // The id is given explicitly because Qt numbers buttons added without one from -2
        // downwards; campos() relies on ids 0 and 1, and on -1 meaning that no button is checked.
        grupo->addButton(opcao, indice++);
        linha->addWidget(opcao);
    }
    linha->addStretch();
    return quadro;
}

}  // namespace

// The text boxes exist before the body runs, but the two button groups start null and are filled
// by escolhas(). Code that uses a group must therefore come after the call that builds it.
DialogoConfiguracaoQt::DialogoConfiguracaoQt()
    : versao_(new QLabel),
      certificado_(caixa(QStringLiteral("edtCertificado"), 100)),
      proxyHost_(caixa(QStringLiteral("edtProxyHost"), 100)),
      proxyPorta_(caixa(QStringLiteral("edtProxyPorta"), 5)),
      proxyUsuario_(caixa(QStringLiteral("edtProxyUser"), 50)),
      proxySenha_(caixa(QStringLiteral("edtProxySenha"), 30)),
      dacteLote_(nullptr),
      tipoDACTe_(nullptr),
      numCopias_(caixa(QStringLiteral("edtNumCopias"), 2)),
      exibirAutorizacao_(new QCheckBox(QStringLiteral("Exibir Informações da Autorização"))) {
    setObjectName(QStringLiteral("frmConfCTe"));
    setWindowTitle(QStringLiteral("Configuração Conhecimento Transporte Eletrônico - CTe"));
    // With CustomizeWindowHint the title bar gets just the items listed here, the title and the
    // close button.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::CustomizeWindowHint);
    setFixedSize(810, 610);
    new TecladoJanelaQt(*this);

    auto* titulo = new QLabel(QStringLiteral("Configuração Conhecimento Transporte Eletrônico"));
    QFont fonteTitulo = titulo->font();
    fonteTitulo.setPointSizeF(fonteTitulo.pointSizeF() * 1.6);
    fonteTitulo.setBold(true);
    titulo->setFont(fonteTitulo);
    versao_->setObjectName(QStringLiteral("lblVersaoCTe"));
    auto* cabecalho = new QHBoxLayout;
    cabecalho->addWidget(titulo);
    cabecalho->addStretch();
    cabecalho->addWidget(versao_);

    auto* selecionar = new QToolButton;
    selecionar->setObjectName(QStringLiteral("btnCertificado"));
    selecionar->setText(QStringLiteral("..."));
    selecionar->setToolTip(QStringLiteral("Selecionar o certificado digital"));
    // Without focus the button is skipped by Tab, which goes from the certificate to the proxy
    // host, and a click on it leaves the focus where it was.
    selecionar->setFocusPolicy(Qt::NoFocus);
    auto* linhaCertificado = new QHBoxLayout;
    linhaCertificado->addWidget(certificado_, 1);
    linhaCertificado->addWidget(selecionar);
    auto* formularioCertificado = new QFormLayout;
    formularioCertificado->addRow(QStringLiteral("Certificado Digital:"), linhaCertificado);

    soDigitos(*proxyPorta_, 5);
    proxySenha_->setEchoMode(QLineEdit::Password);
    proxySenha_->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));  // "*"
    auto* proxy = new QGroupBox(QStringLiteral("Proxy "));
    auto* formularioProxy = new QFormLayout(proxy);
    formularioProxy->addRow(QStringLiteral("Host:"), proxyHost_);
    formularioProxy->addRow(QStringLiteral("Porta:"), proxyPorta_);
    formularioProxy->addRow(QStringLiteral("Usuário:"), proxyUsuario_);
    formularioProxy->addRow(QStringLiteral("Senha:"), proxySenha_);
    proxyPorta_->setMaximumWidth(90);

    soDigitos(*numCopias_, 2);
    numCopias_->setMaximumWidth(60);
    auto* dacte = new QGroupBox(QStringLiteral("DACTE"));
    auto* colunaDacte = new QVBoxLayout(dacte);
    // This call sets dacteLote_, so it has to run before setExclusive() and the connections below.
    colunaDacte->addWidget(escolhas(QStringLiteral("Imprimir DACTE de CT-e em Lote "),
                                    QStringLiteral("rgDacteLote"), QStringLiteral("Separadamente"),
                                    QStringLiteral("Em sequência"), dacteLote_));
    colunaDacte->addWidget(escolhas(QStringLiteral("DACTe"), QStringLiteral("rgRadioTipoDACTe"),
                                    QStringLiteral("Retrato"), QStringLiteral("Paisagem"),
                                    tipoDACTe_));
    // Nothing is chosen at start: the group must let both be off.
    dacteLote_->setExclusive(false);
    auto* copias = new QFormLayout;
    copias->addRow(QStringLiteral("Nº de cópias:"), numCopias_);
    colunaDacte->addLayout(copias);

    auto* outras = new QGroupBox(QStringLiteral("Outras Configurações "));
    exibirAutorizacao_->setObjectName(QStringLiteral("ckbInformcoesAutoricacao"));
    (new QVBoxLayout(outras))->addWidget(exibirAutorizacao_);

    auto* gravar = new QPushButton(QStringLiteral("&Gravar"));
    gravar->setObjectName(QStringLiteral("btnGravar"));
    gravar->setDefault(true);
    gravar->setMinimumSize(110, 34);
    auto* fechar = new QPushButton(QStringLiteral("&Fechar"));
    fechar->setObjectName(QStringLiteral("btn2"));
    // A push button in a dialog is auto-default unless told otherwise and would take over Enter
    // when focused; switching that off leaves Enter to "Gravar".
    fechar->setAutoDefault(false);
    fechar->setMinimumSize(110, 34);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(gravar);
    botoes->addWidget(fechar);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(cabecalho);
    layout->addLayout(formularioCertificado);
    layout->addWidget(proxy);
    layout->addWidget(dacte);
    layout->addWidget(outras);
    layout->addStretch();
    layout->addLayout(botoes);

    connect(selecionar, &QToolButton::clicked, this, [this] {
        // The hook is set just while aguardar() runs. An empty serial means that nothing was
        // chosen, and the certificate already in the box stays.
        if (escolherCertificado) {
            if (const std::string serie = escolherCertificado(); !serie.empty()) {
                certificado_->setText(paraQt(serie));
            }
        }
    });
    // One choice at most in the lot group, as an exclusive group that may start empty.
    connect(dacteLote_, &QButtonGroup::idToggled, this, [this](int id, bool marcado) {
        // Switching the other button off emits this signal again with marcado false, which is
        // ignored here, so there is no recursion. With 0 on and a click on 1, (1, true) clears
        // button 0 and the resulting (0, false) does nothing.
        if (marcado) {
            for (QAbstractButton* outro : dacteLote_->buttons()) {
                if (dacteLote_->id(outro) != id) {
                    outro->setChecked(false);
                }
            }
        }
    });
    // The explicit this-> is needed because the local button named gravar hides the method.
    connect(gravar, &QPushButton::clicked, this, [this] { this->gravar(); });
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);
}

// The dialog is reused between calls, so each field is set again here and nothing typed and
// abandoned last time survives.
void DialogoConfiguracaoQt::preencher(const CamposConfiguracao& campos, const QString& versao) {
    versao_->setText(versao);
    certificado_->setText(paraQt(campos.Certificado));
    proxyHost_->setText(paraQt(campos.ProxyHost));
    proxyPorta_->setText(paraQt(campos.ProxyPorta));
    proxyUsuario_->setText(paraQt(campos.ProxyUsuario));
    proxySenha_->setText(paraQt(campos.ProxySenha));
    for (QAbstractButton* opcao : dacteLote_->buttons()) {
        // An empty DacteLote leaves both buttons off, which the non-exclusive group allows. With
        // the value 1, button 0 is cleared and button 1 is checked.
        opcao->setChecked(campos.DacteLote && dacteLote_->id(opcao) == *campos.DacteLote);
    }
    // This group is exclusive, so checking one button clears the other. A value other than 1 falls
    // back to button 0, "Retrato", and one of the two is on from here onwards.
    tipoDACTe_->button(campos.TipoDACTe == 1 ? 1 : 0)->setChecked(true);
    numCopias_->setText(paraQt(campos.NumCopias));
    exibirAutorizacao_->setChecked(campos.ExibirInformacoesAutorizacao);
    // The reused dialog would otherwise keep the focus where the last use left it.
    certificado_->setFocus();
}

// Reverse of preencher(): it reads the widgets as they stand. It also works after the dialog has
// closed, because closing hides the widgets and does not destroy them.
CamposConfiguracao DialogoConfiguracaoQt::campos() const {
    CamposConfiguracao lidos;
    lidos.Certificado = deQt(certificado_->text());
    lidos.ProxyHost = deQt(proxyHost_->text());
    lidos.ProxyPorta = deQt(proxyPorta_->text());
    lidos.ProxyUsuario = deQt(proxyUsuario_->text());
    lidos.ProxySenha = deQt(proxySenha_->text());
    // checkedId() is -1 when no button is on; DacteLote then stays empty, so "not chosen" remains
    // distinct from choice 0.
    if (dacteLote_->checkedId() >= 0) {
        lidos.DacteLote = dacteLote_->checkedId();
    }
    lidos.TipoDACTe = tipoDACTe_->checkedId() == 1 ? 1 : 0;
    lidos.NumCopias = deQt(numCopias_->text());
    lidos.ExibirInformacoesAutorizacao = exibirAutorizacao_->isChecked();
    return lidos;
}

// A box the file cannot keep as typed is named and gets the focus; nothing is written.
void DialogoConfiguracaoQt::gravar() {
    // Without the hook no box is checked and the form is accepted as it is.
    if (recusa) {
        // The order of this table decides which box is reported when several are refused, since
        // the loop stops at the first. The choices and the check box are absent because they hold
        // no typed text.
        const std::pair<CampoConfiguracao, QLineEdit*> caixas[] = {
            {CampoConfiguracao::Certificado, certificado_},
            {CampoConfiguracao::ProxyHost, proxyHost_},
            {CampoConfiguracao::ProxyPorta, proxyPorta_},
            {CampoConfiguracao::ProxyUsuario, proxyUsuario_},
            {CampoConfiguracao::ProxySenha, proxySenha_},
            {CampoConfiguracao::NumCopias, numCopias_}};
        for (const auto& [campo, edit] : caixas) {
            // The text is converted with deQt() just as in campos(), so the value judged is the
            // value returned.
            if (const auto motivo = recusa(campo, deQt(edit->text()))) {
                JanelaMensagemQt(windowTitle(), paraQt(*motivo), Botoes::Ok, this).exec();
                edit->setFocus();
                // Returning before accept() keeps the dialog open with what the user typed.
                return;
            }
        }
    }
    // Ends the exec() in aguardar() with Accepted, after which the fields are read.
    accept();
}

std::optional<CamposConfiguracao> JanelaConfiguracaoQt::aguardar(
    const CamposConfiguracao& campos, std::string_view versao,
    const std::function<std::string()>& escolherCertificado, const RecusaDoCampo& recusa) {
    // The lambda takes the parameters by reference; that holds because its result is this method's
    // return value, so it has finished before they go away.
    return naInterface([&]() -> std::optional<CamposConfiguracao> {
        // Built on first use and kept. Qt requires widgets to be created in the GUI thread, so
        // this belongs inside naInterface and not in a constructor of the window.
        if (!dialogo_) {
            dialogo_ = std::make_unique<DialogoConfiguracaoQt>();
        }
        DialogoConfiguracaoQt& janela = *dialogo_;
        janela.escolherCertificado = escolherCertificado;
        janela.recusa = recusa;
        janela.preencher(campos, paraQt(versao));
        const bool gravado = janela.exec() == QDialog::Accepted;
        // The dialog outlives this call while the hooks may refer to things of the caller, so both
        // are emptied as soon as exec() returns, whichever way the user left.
        janela.escolherCertificado = {};
        janela.recusa = {};
        if (!gravado) {
            return std::nullopt;
        }
        // Reached just after "Gravar" passed its checks; closing the window or pressing "Fechar"
        // returned nothing above.
        return janela.campos();
    });
}

}  // namespace ui::qt
