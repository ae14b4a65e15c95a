#include <unistd.h>

#include <exception>
#include <iostream>

#include "app/aviso_certificado.h"
#include "app/certificate_selection.h"
#include "app/command_line.h"
#include "app/componente_startup.h"
#include "app/conf_componente_cte.h"
#include "app/conhecimento_startup.h"
#include "app/database_startup.h"
#include "app/principal.h"
#include "cte/sefaz/certificate_store.h"
#include "cte/xml/carregar_conhecimentos.h"
#include "operations/autoridades_servidor.h"
#include "operations/botao_visualizar.h"
#include "operations/cancelamento.h"
#include "operations/carta_correcao.h"
#include "operations/configuracao_cte.h"
#include "operations/consulta_execucao.h"
#include "operations/consulta_protocolo.h"
#include "operations/criar_enviar.h"
#include "operations/entrada_motivo_console.h"
#include "operations/envio_epec.h"
#include "operations/envio_lote.h"
#include "operations/inutilizacao_numeracao.h"
#include "operations/janela_carta_correcao_console.h"
#include "operations/janela_configuracao_console.h"
#include "operations/reenvio_contingencia.h"
#include "operations/reenvio_email.h"
#include "operations/regeracao_envio.h"
#include "operations/reimpressao.h"
#include "operations/reimpressao_lote.h"
#include "operations/relatorio_viagem_impresso.h"
#include "operations/status_servico.h"
#include "output/modelos_dacte.h"
#include "output/report_error.h"
#include "platform/paths.h"
#include "platform/shutdown.h"
#include "ui/console/console_ui.h"

// The host reads the outcome from its tables and files: the exit code is always 0.
int main(int argc, char** argv) {
    try {
        const app::LinhaComando linha = app::lerLinhaComando(argc, argv);
        ui::ConsoleUi console({ui::parseRespostas(linha.respostas), ::isatty(STDIN_FILENO) == 1},
                              std::cin, std::cout, std::cerr);
        const platform::SystemClock relogio;
        app::ComponenteExecucao componente(cte::sefaz::RepositorioCertificados(
            cte::sefaz::RepositorioCertificados::pastaPadrao()));
        app::Subsistemas subsistemas;
        subsistemas.selecionarCertificado = [&console] {
            const cte::sefaz::RepositorioCertificados repositorio(
                cte::sefaz::RepositorioCertificados::pastaPadrao());
            return app::escolherCertificado(repositorio.Listar(), repositorio.pasta().string(),
                                            console, console);
        };
        subsistemas.abrirBancoDados = app::abrirBancoDados;
        subsistemas.criarTabelaCTEENV = app::criarTabelaCTEENV;
        subsistemas.salvarModelosDACTE = [](app::Execucao& execucao) {
            try {
                dacte::salvarModelosDACTE(execucao.contexto.Unidade + "/QV/CTE/Report/");
            } catch (const report::ReportError& falha) {
                execucao.ui.principal.adicionarMemo(falha.what());
            }
        };
        subsistemas.carregaDadosEmpresa = app::carregaDadosEmpresa;
        subsistemas.consultaConhecimento = app::consultaConhecimento;
        // The component's switch to model 67 belongs with its set-up (configurarComponente,
        // which reads ModeloCTe); here only the checks.
        subsistemas.prepararCTeOS = app::verificaCTeOS;
        subsistemas.tipoEmissao = app::tipoEmissao;
        subsistemas.reiniciarComponente = app::reiniciarComponente;
        subsistemas.configurarComponente = [](app::Execucao& execucao) {
            app::configurarComponente(execucao);
            operations::confiarAutoridadesDaInstalacao(
                execucao.componente->componente.Configuracoes, execucao.contexto.PastaPrograma);
        };
        subsistemas.definirVersaoDocumento = [&componente](const std::string& versao) {
            componente.componente.Configuracoes.Geral.VersaoDF =
                versao == "3.00" ? cte::sefaz::VersaoCTe::ve300 : cte::sefaz::VersaoCTe::ve200;
        };
        for (const int operacao : {1, 17, 22, 24}) {
            subsistemas.operacoes[operacao] = [operacao](app::Execucao& execucao) {
                return operations::operacaoEnvio(execucao, operacao,
                                                 operations::consultasDoEnvio());
            };
        }
        subsistemas.operacoes[9] = [](app::Execucao& execucao) {
            operations::enviaXMLContingencia(execucao, operations::consultasDoEnvio());
        };
        subsistemas.operacoes[4] =
            [selecionar = subsistemas.selecionarCertificado](app::Execucao& execucao) {
                operations::JanelaConfiguracaoConsole janela(std::cin, std::cout,
                                                             operations::silenciarTerminal);
                operations::operacaoConfiguracao(execucao, janela, selecionar);
            };
        subsistemas.operacoes[12] = operations::EnviarEPEC_CTe;
        subsistemas.operacoes[2] = [](app::Execucao& execucao) {
            operations::operacaoConsultaPorRecibo(
                execucao, operations::entradaMotivoConsole(std::cin, std::cout));
        };
        subsistemas.operacoes[3] = operations::operacaoConsultaPorChave;
        subsistemas.operacoes[23] = operations::operacaoConsultaPorReciboRegistro;
        subsistemas.operacoes[5] = operations::imprimiPDF;
        subsistemas.operacoes[20] = operations::operacaoRelatorioViagem;
        subsistemas.ofertaRelatorioViagem = operations::ofertaRelatorioViagem;
        subsistemas.operacoes[10] = operations::operacaoStatusServico;
        subsistemas.operacoes[11] = operations::operacaoVisualizaStatus;
        subsistemas.operacoes[13] = operations::operacaoInutilizacao;
        subsistemas.operacoes[14] = [](app::Execucao& execucao) {
            operations::operacaoRegeracaoEnvio(execucao, std::cin, std::cout);
        };
        subsistemas.operacoes[15] = [](app::Execucao& execucao) {
            operations::operacaoConsultaProtocolo(execucao, std::cin, std::cout);
        };
        subsistemas.operacoes[19] = [](app::Execucao& execucao) {
            operations::operacaoReimpressaoLote(execucao, std::cin, std::cout);
        };
        subsistemas.operacoes[18] = [](app::Execucao& execucao) {
            operations::operacaoEnvioLote(execucao, std::cin, std::cout);
        };
        subsistemas.operacoes[6] = [](app::Execucao& execucao) {
            operations::operacaoCancelamento(execucao,
                                             operations::entradaMotivoConsole(std::cin, std::cout));
        };
        subsistemas.operacoes[21] = [](app::Execucao& execucao) {
            operations::JanelaCartaCorrecaoConsole janela(std::cin, std::cout);
            operations::operacaoCartaCorrecao(execucao, janela);
        };
        subsistemas.operacoes[8] = [](app::Execucao& execucao) {
            app::AvisoVencimentoCertificado(execucao);
            app::ContextoExecucao& ctx = execucao.contexto;
            operations::ContextoReenvioEmail reenvio{
                .banco = *execucao.bancoDados,
                .tipo = ctx.BancoDados,
                .NumeroCTe = ctx.NumeroCTe,
                .SerieCTe = ctx.SerieCTe,
                .CaminhoEmpresa = ctx.CaminhoEmpresa,
                .ui = execucao.ui,
                .UltimaMensagem = ctx.UltimaMensagem,
                .msgAutorizadaSucesso =
                    [&execucao](std::string_view titulo, std::string_view texto) {
                        execucao.msgAutorizadaSucesso(titulo, texto);
                    },
                .prepararDocumento =
                    [&execucao](const std::string& arquivo, bool) {
                        if (execucao.componente != nullptr) {
                            auto& lista = execucao.componente->componente.Conhecimentos;
                            lista.Clear();
                            cte::xml::LoadFromFile(lista, platform::resolvePath(arquivo));
                        }
                    }};
            operations::EnviarEmailCTe(reenvio);
        };
        app::FrmPrincipal principal(
            linha.parametros, platform::unidade(), platform::programFolder(),
            ui::UserInterface{console, console, console, console}, relogio, std::move(subsistemas));
        const cte::sefaz::RepositorioCertificados certificados(
            cte::sefaz::RepositorioCertificados::pastaPadrao());
        const app::CertificadoDoRepositorio certificado(certificados,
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
