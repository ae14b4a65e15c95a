// The window "Enviar E-mail" of the print preview: the form and its checks.
#include "ui/qt/janela_envio_email_qt.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "ui/qt/janela_mensagem_qt.h"
#include "ui/qt/limite_memo_qt.h"
#include "ui/qt/texto_qt.h"

namespace ui::qt {

namespace {

constexpr int kLimiteTexto = 300;
// Used twice: as the subject on opening and as the replacement for a blank one in enviar().
const QString kAssuntoPadrao = QStringLiteral("Relatório");

void avisar(QWidget* janela, const QString& texto) {
    JanelaMensagemQt(QStringLiteral("Enviar E-mail"), texto, Botoes::Ok, janela).exec();
}

}  // namespace

bool emailAceitoNaJanela(const QString& texto) {
    const QString endereco = texto.left(255);
    if (endereco.isEmpty()) {
        return true;
    }
    static const QString proibidos = QStringLiteral("!#$%¨&*()+=§¬¢¹²³£´`çÇ,;:<>~^?/|[]{}ºª°");
    for (const QChar letra : endereco) {
        // Spaces at the ends are refused too, since the text is not trimmed here.
        if (proibidos.contains(letra) || letra.isSpace()) {
            return false;
        }
    }
    // indexOf() gives the position of the first occurrence, or -1 when the character is absent.
    const qsizetype arroba = endereco.indexOf(QLatin1Char('@'));
    const qsizetype ponto = endereco.indexOf(QLatin1Char('.'));
    const qsizetype hifen = endereco.indexOf(QLatin1Char('-'));
    // front() and back() need a non-empty string, which the early return above guarantees.
    const QChar primeira = endereco.front();
    const QChar ultima = endereco.back();
    // True when the two positions are neighbours in either order. The tests for zero or more
    // matter because an absent character is -1, which would otherwise count as next to position 0.
    const auto lado = [](qsizetype a, qsizetype b) {
        return a >= 0 && b >= 0 && (a - b == 1 || b - a == 1);
    };
    return arroba >= 0 && ponto >= 0 && endereco.count(QLatin1Char('@')) == 1 &&
           primeira != QLatin1Char('@') && ultima != QLatin1Char('@') &&
           primeira != QLatin1Char('.') && ultima != QLatin1Char('.') &&
           primeira != QLatin1Char('_') && primeira != QLatin1Char('-') && !lado(arroba, ponto) &&
           !lado(arroba, hifen) && !endereco.contains(QStringLiteral(".."));
}

JanelaEnvioEmailQt::JanelaEnvioEmailQt(QWidget* pai)
    : QDialog(pai),
      destinatario_(new QLineEdit),
      assunto_(new QLineEdit(kAssuntoPadrao)),
      texto_(new QPlainTextEdit(QStringLiteral("Arquivo em anexo."))),
      formato_(new QComboBox) {
    setObjectName(QStringLiteral("frmEnvioEmail"));
    setWindowTitle(QStringLiteral("Enviar E-mail"));
    setFixedSize(600, 400);
    destinatario_->setObjectName(QStringLiteral("edtEmailDest"));
    destinatario_->setToolTip(QStringLiteral("E-mail do destinatário."));
    // Needed for eventFilter() to see the recipient box lose the focus.
    destinatario_->installEventFilter(this);
    assunto_->setObjectName(QStringLiteral("edtAssunto"));
    texto_->setObjectName(QStringLiteral("memoTexto"));
    // Tab moves on to the next field instead of typing a tab into the text.
    texto_->setTabChangesFocus(true);
    limitarMemo(*texto_, kLimiteTexto);
    formato_->setObjectName(QStringLiteral("cbbExportar"));
    formato_->addItems({QStringLiteral("Arquivo PDF"), QStringLiteral("Tabela Excel")});
    // The format is shown but cannot be changed, and aguardar() does not return it.
    formato_->setEnabled(false);

    auto* formulario = new QFormLayout;
    formulario->addRow(QStringLiteral("E-mail destinatário:"), destinatario_);
    formulario->addRow(QStringLiteral("Assunto:"), assunto_);
    formulario->addRow(QStringLiteral("Texto:"), texto_);
    formulario->addRow(QStringLiteral("Formato:"), formato_);
    auto* enviar = new QPushButton(QStringLiteral("&Enviar"));
    enviar->setObjectName(QStringLiteral("btnEnviar"));
    enviar->setToolTip(QStringLiteral("Confirma o envio do e-mail."));
    enviar->setDefault(true);
    auto* fechar = new QPushButton(QStringLiteral("&Fechar"));
    fechar->setObjectName(QStringLiteral("btnFechar"));
    fechar->setToolTip(QStringLiteral("Fecha a tela de envio do E-mail."));
    fechar->setAutoDefault(false);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(enviar);
    botoes->addWidget(fechar);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(formulario, 1);
    layout->addLayout(botoes);
    // The local button named enviar hides the method, hence the explicit this->.
    connect(enviar, &QPushButton::clicked, this, [this] { this->enviar(); });
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);
}

// Leaving the recipient with an address the check refuses sends the focus back to it.
bool JanelaEnvioEmailQt::eventFilter(QObject* objeto, QEvent* evento) {
    // The visibility test keeps a focus loss on a hidden window from raising the warning.
    if (objeto == destinatario_ && evento->type() == QEvent::FocusOut && isVisible() &&
        !emailAceitoNaJanela(destinatario_->text())) {
        // The warning runs its own event loop and then moves the focus, so it is queued until the
        // current focus change has been delivered. The event itself is not swallowed and goes on
        // to the base class.
        QMetaObject::invokeMethod(
            this,
            [this] {
                avisar(this, QStringLiteral("Favor informar um e-mail válido!"));
                destinatario_->setFocus();
            },
            Qt::QueuedConnection);
    }
    return QDialog::eventFilter(objeto, evento);
}

void JanelaEnvioEmailQt::enviar() {
    // The blank test comes first because emailAceitoNaJanela() lets empty text through. So "" asks
    // for an address, while "ana@loja", which has no dot, is reported as invalid.
    if (destinatario_->text().trimmed().isEmpty()) {
        avisar(this, QStringLiteral("Favor informar o e-mail do destinatário!"));
        destinatario_->setFocus();
        return;
    }
    if (!emailAceitoNaJanela(destinatario_->text())) {
        avisar(this, QStringLiteral("Favor informar um e-mail válido!"));
        destinatario_->setFocus();
        return;
    }
    // A blank subject is not refused: the default takes its place, also when just spaces were
    // typed.
    if (assunto_->text().trimmed().isEmpty()) {
        assunto_->setText(kAssuntoPadrao);
    }
    accept();
}

// Blocks until the user decides. With Accepted the recipient has passed the checks of enviar() and
// the subject is not blank; the text may be empty, as nothing tests it.
std::optional<EmailRelatorio> JanelaEnvioEmailQt::aguardar() {
    destinatario_->setFocus();
    if (exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return EmailRelatorio{deQt(destinatario_->text()), deQt(assunto_->text()),
                          deQt(texto_->toPlainText())};
}

}  // namespace ui::qt
