// Program entry: wires the console, certificate store and operations to the main window.
#include <unistd.h>

#include <exception>
#include <iostream>

#include "app/linha_comando.h"
#include "app/principal.h"
#include "app/subsistemas_programa.h"
#include "cte/sefaz/certificate_store.h"
#include "operations/botao_visualizar.h"
#include "operations/catalogo_operacoes.h"
#include "platform/paths.h"
#include "platform/shutdown.h"
#include "run/aviso_certificado.h"
#include "ui/console/console_ui.h"
#include "ui/console/janelas_operacao_console.h"

// The host reads the outcome from its tables and files: the exit code is always 0.
int main(int argc, char** argv) {
    try {
        const app::LinhaComando linha = app::lerLinhaComando(argc, argv);
        ui::ConsoleUi console({ui::parseRespostas(linha.respostas), ::isatty(STDIN_FILENO) == 1},
                              std::cin, std::cout, std::cerr);
        ui::JanelasOperacaoConsole janelas(std::cin, std::cout);
        const platform::SystemClock relogio;
        run::ComponenteExecucao componente(cte::sefaz::RepositorioCertificados(
            cte::sefaz::RepositorioCertificados::pastaPadrao()));
        app::FrmPrincipal principal(
            linha.parametros, platform::unidade(), platform::programFolder(),
            ui::UserInterface{console, console, console, console}, janelas.port(), relogio,
            app::subsistemasDoPrograma(componente, console, console),
            operations::catalogoOperacoes());
        const cte::sefaz::RepositorioCertificados certificados(
            cte::sefaz::RepositorioCertificados::pastaPadrao());
        const run::CertificadoDoRepositorio certificado(certificados,
                                                        principal.execucao().configuracao);
        principal.execucao().certificado = &certificado;
        principal.execucao().componente = &componente;
        console.acaoVisualizar([&principal] { operations::btn1Click(principal.execucao()); });
        try {
            principal.FormActivate();
            console.aguardarFechamento();
            principal.fechar();
        } catch (const platform::ProgramEnd&) {
        }
    } catch (const std::exception& falha) {
        std::cerr << "ERRO: " << falha.what() << "\n";
    }
    platform::runShutdownSteps();
    return 0;
}
