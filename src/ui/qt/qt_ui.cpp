// The program's base windows on the desktop, called from the operation's thread.
#include "ui/qt/qt_ui.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>

#include "ui/qt/janela_mensagem_qt.h"
#include "ui/qt/janela_selecao_qt.h"
#include "ui/qt/ponte_interface.h"
#include "ui/qt/skin_qt.h"
#include "ui/qt/texto_qt.h"

namespace ui::qt {

namespace {

const QString kTituloPrograma = QStringLiteral("QV CTe");

// Creates widgets and blocks in exec until the box is closed, so it has to run on the windows'
// thread; its callers go through naInterface.
void caixaSimples(QMessageBox::Icon icone, std::string_view texto) {
    QMessageBox caixa(icone, kTituloPrograma, paraQt(texto));
    caixa.setObjectName(QStringLiteral("caixaSimples"));
    caixa.addButton(QStringLiteral("&Ok"), QMessageBox::AcceptRole);
    caixa.exec();
}

}  // namespace

QtUi::QtUi() {
    // Both callbacks only queue an event. The view action itself runs later, in
    // aguardarFechamento, on that caller's thread, so a long action there does not stop the
    // windows from painting.
    principal_.aoVisualizar = [this] { sinalizar(Evento::Visualizar); };
    principal_.aoFechar = [this] { sinalizar(Evento::Fechada); };
}

bool QtUi::Mensagem(std::string_view titulo, std::string_view texto, Botoes botoes) {
    // Capturing the string_views by reference works because naInterface does not return until the
    // lambda has finished.
    return naInterface([&] {
        JanelaMensagemQt janela(paraQt(titulo), paraQt(texto), botoes);
        // An "Ok" box closed by Escape was still seen: Ok is the only answer it has.
        return janela.exec() == QDialog::Accepted || botoes == Botoes::Ok;
    });
}

void QtUi::informacao(std::string_view texto) {
    naInterface([&] { caixaSimples(QMessageBox::Information, texto); });
}

void QtUi::erro(std::string_view texto) {
    naInterface([&] { caixaSimples(QMessageBox::Critical, texto); });
}

void QtUi::mostrar(std::string_view texto, std::string_view linhaVersao) {
    naInterface([&] { aguarde_.mostrar(paraQt(texto), paraQt(linhaVersao)); });
}

void QtUi::progresso(std::size_t item, std::size_t total) {
    naInterface([&] { aguarde_.progresso(item, total); });
}

void QtUi::fechar() {
    naInterface([&] { aguarde_.fechar(); });
}

void QtUi::definirTitulo(std::string_view titulo) {
    naInterface([&] { principal_.setWindowTitle(paraQt(titulo)); });
}

void QtUi::limparMemo() {
    naInterface([&] {
        memo_.clear();
        principal_.definirMemo(QString());
    });
}

void QtUi::adicionarMemo(std::string_view texto) {
    naInterface([&] {
        // memo_ is touched only inside naInterface, which is why it has no mutex. The page is
        // given the whole joined text again on each addition.
        memo_.add(texto);
        principal_.definirMemo(paraQt(memo_.joined()));
    });
}

std::string QtUi::memo() const {
    return naInterface([&] { return memo_.joined(); });
}

void QtUi::definirPaginaVisivel(PaginaXml pagina, bool visivel) {
    naInterface([&] { principal_.definirPaginaVisivel(pagina, visivel); });
}

void QtUi::mostrarConteudo(PaginaXml pagina, std::string_view conteudo) {
    naInterface([&] { principal_.mostrarConteudo(pagina, paraQt(conteudo)); });
}

void QtUi::botaoVisualizar(bool visivel, std::string_view legenda) {
    naInterface([&] { principal_.botaoVisualizar(visivel, paraQt(legenda)); });
}

void QtUi::acaoVisualizar(std::function<void()> acao) {
    // Stored without naInterface: aguardarFechamento reads and runs it on its own caller's thread,
    // so both calls belong on the same thread.
    acaoVisualizar_ = std::move(acao);
}

void QtUi::mostrar() {
    // Asked before entering naInterface, so the query runs on the caller's thread. With no query
    // set, or no answer, the bottom bar is left as it was.
    const std::optional<VencimentoCertificado> vencimento =
        consultaVencimento_ ? consultaVencimento_() : std::nullopt;
    naInterface([&] {
        if (vencimento) {
            principal_.vencimentoCertificado(paraQt(vencimento->data), vencimento->alerta);
        }
        principal_.selecionarPrimeiraPagina();
        // Centred only when hidden, so a window already on screen stays where the user moved it.
        // With an available area of 1920x1040 at 0,0 and a window of 800x600, the centres are
        // (959,519) and (399,299), which puts the corner at (560,220).
        if (!principal_.isVisible()) {
            const QRect tela = QGuiApplication::primaryScreen()->availableGeometry();
            principal_.move(tela.center() - principal_.rect().center());
        }
        // From here on aguardarFechamento waits for events instead of returning at once.
        mostrada_ = true;
        principal_.showNormal();
        principal_.raise();
        principal_.activateWindow();
        principal_.botaoFechar().setFocus();
    });
}

void QtUi::sinalizar(Evento evento) {
    {
        const std::lock_guard trava(eventosMutex_);
        eventos_.push_back(evento);
    }
    eventosSinal_.notify_all();
}

void QtUi::aguardarFechamento() {
    // A window that was never shown cannot be closed by the user, so waiting for Fechada would not
    // end.
    if (!naInterface([&] { return mostrada_; })) {
        return;
    }
    const bool naThreadDasJanelas =
        QThread::currentThread() == QCoreApplication::instance()->thread();
    for (;;) {
        std::unique_lock trava(eventosMutex_);
        // The windows' thread must not sleep on the condition variable, since it has to process
        // the very click that queues the event. The lock is released around processEvents because
        // sinalizar, called from there, takes the same non-recursive mutex.
        if (naThreadDasJanelas) {
            while (eventos_.empty()) {
                trava.unlock();
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                trava.lock();
            }
        } else {
            // The predicate covers events queued before the wait began as well as spurious
            // wake-ups.
            eventosSinal_.wait(trava, [this] { return !eventos_.empty(); });
        }
        const Evento evento = eventos_.front();
        eventos_.pop_front();
        // Released before the action runs, so that presses made meanwhile can be queued. Events
        // are taken in order: Visualizar, Visualizar, Fechada runs the action twice and then
        // returns.
        trava.unlock();
        if (evento == Evento::Fechada) {
            return;
        }
        if (acaoVisualizar_) {
            acaoVisualizar_();
        }
    }
}

bool QtUi::aplicarSkin(std::string_view nome) {
    return naInterface([&] {
        const AparenciaSkin aparencia = aparenciaDaSkin(nome);
        QStyle* estilo = QStyleFactory::create(aparencia.estilo);
        QApplication::setStyle(estilo);  // the application owns it from here
        QApplication::setPalette(paletaDoTom(aparencia.tom, estilo->standardPalette()));
        // An unknown name gives false, though the fallback style and palette have been applied by
        // then.
        return aparencia.conhecida;
    });
}

std::optional<std::size_t> QtUi::escolher(std::string_view titulo,
                                          const std::vector<std::string>& opcoes) {
    return naInterface([&]() -> std::optional<std::size_t> {
        JanelaSelecaoQt janela(paraQt(titulo), opcoes);
        // currentRow is -1 when no row is selected; it is ruled out here because the cast to
        // size_t below would turn it into a huge index.
        if (janela.exec() != QDialog::Accepted || janela.lista().currentRow() < 0) {
            return std::nullopt;
        }
        return static_cast<std::size_t>(janela.lista().currentRow());
    });
}

}  // namespace ui::qt
