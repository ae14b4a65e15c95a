// Program entry: picks the desktop or the console form of the windows and runs the one operation.
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <exception>
#include <functional>
#include <iostream>

#include "app/forma_janelas.h"
#include "app/linha_comando.h"
#include "app/principal.h"
#include "app/subsistemas_programa.h"
#include "cte/sefaz/certificate_store.h"
#include "operations/botao_visualizar.h"
#include "operations/catalogo_operacoes.h"
#include "operations/envio_email_relatorio.h"
#include "platform/date_time.h"
#include "platform/paths.h"
#include "platform/shutdown.h"
#include "run/aviso_certificado.h"
#include "ui/console/console_ui.h"
#include "ui/console/janelas_operacao_console.h"
#include "ui/qt/aplicacao_desktop.h"
#include "ui/qt/janela_visualizacao_qt.h"
#include "ui/qt/janelas_operacao_qt.h"
#include "ui/qt/qt_ui.h"

namespace {

// The same run in either form: start-up and the operation, then the main window until closed.
// `janelaPronta` lets the form see the run before it starts.
void executar(const app::LinhaComando& linha, ui::UserInterface interface,
              ui::JanelasOperacao janelas, ui::MessageWindow& mensagens,
              ui::SelectionWindow& selecao, const std::function<void(app::FrmPrincipal&)>& pronta,
              const std::function<void(const std::function<void()>&)>& rodar) {
    const platform::SystemClock relogio;
    run::ComponenteExecucao componente(
        cte::sefaz::RepositorioCertificados(cte::sefaz::RepositorioCertificados::pastaPadrao()));
    app::FrmPrincipal principal(linha.parametros, platform::unidade(), platform::programFolder(),
                                interface, janelas, relogio,
                                app::subsistemasDoPrograma(componente, selecao, mensagens),
                                operations::catalogoOperacoes());
    const cte::sefaz::RepositorioCertificados certificados(
        cte::sefaz::RepositorioCertificados::pastaPadrao());
    const run::CertificadoDoRepositorio certificado(certificados,
                                                    principal.execucao().configuracao);
    principal.execucao().certificado = &certificado;
    principal.execucao().componente = &componente;
    interface.principal.acaoVisualizar(
        [&principal] { operations::btn1Click(principal.execucao()); });
    pronta(principal);
    try {
        rodar([&] {
            principal.FormActivate();
            interface.principal.aguardarFechamento();
            principal.fechar();
        });
    } catch (const platform::ProgramEnd&) {
    }
}

// The bottom bar's date, red when the warning of the certificate's expiry applies.
std::optional<ui::qt::VencimentoCertificado> vencimento(const run::Execucao& execucao) {
    if (execucao.certificado == nullptr) {
        return std::nullopt;
    }
    const std::optional<platform::TDateTime> data = execucao.certificado->DataVenc();
    if (!data) {
        return std::nullopt;
    }
    const double dias = std::floor(*data) - std::floor(execucao.logEventos.relogio()->now());
    return ui::qt::VencimentoCertificado{platform::formatDateTime("dd/mm/yyyy", *data),
                                         dias <= execucao.configuracao.AvisoVencCertificado};
}

void executarNoDesktop(int& argc, char** argv, const app::LinhaComando& linha) {
    ui::qt::AplicacaoDesktop aplicacao(argc, argv);
    ui::qt::QtUi janelas;
    ui::qt::JanelasOperacaoQt operacao;
    operations::EnvioEmailRelatorioSmtp email;
    ui::qt::SaidasVisualizacao saidas;
    saidas.email = &email;
    ui::qt::JanelaVisualizacaoQt visualizacao(saidas);
    executar(
        linha, janelas.port(), operacao.port(), janelas, janelas,
        [&](app::FrmPrincipal& principal) {
            janelas.informarVencimento([&principal] { return vencimento(principal.execucao()); });
            principal.execucao().visualizador = &visualizacao;
            email.usar(principal.execucao().contexto);
        },
        [&aplicacao](const std::function<void()>& trabalho) { aplicacao.executar(trabalho); });
}

void executarNoConsole(const app::LinhaComando& linha) {
    ui::ConsoleUi console({ui::parseRespostas(linha.respostas), ::isatty(STDIN_FILENO) == 1},
                          std::cin, std::cout, std::cerr);
    ui::JanelasOperacaoConsole janelas(std::cin, std::cout);
    executar(
        linha, ui::UserInterface{console, console, console, console}, janelas.port(), console,
        console, [](app::FrmPrincipal&) {},
        [](const std::function<void()>& trabalho) { trabalho(); });
}

}  // namespace

// The host reads the outcome from its tables and files: the exit code is always 0.
int main(int argc, char** argv) {
    try {
        const app::LinhaComando linha = app::lerLinhaComando(argc, argv);
        if (app::formaDasJanelas(linha, std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY")) ==
            app::FormaJanelas::Desktop) {
            executarNoDesktop(argc, argv, linha);
        } else {
            executarNoConsole(linha);
        }
    } catch (const std::exception& falha) {
        std::cerr << "ERRO: " << falha.what() << "\n";
    }
    platform::runShutdownSteps();
    return 0;
}
