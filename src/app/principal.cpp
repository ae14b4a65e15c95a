#include "app/principal.h"

#include <charconv>
#include <set>
#include <stdexcept>

#include "app/operation_menu.h"
#include "app/skin.h"
#include "operations/falha_com_desfecho.h"
#include "platform/paths.h"
#include "platform/shutdown.h"
#include "platform/version.h"

namespace app {

namespace {

// Start-up stops here on purpose and says nothing more (no parameters at all).
struct Abandono {};

constexpr const char* kOperacaoIndisponivel = "Operação ainda não disponível nesta versão.";

const char* const kIntroducao =
    "       CONHECIMENTO TRANSPORTE ELETRÔNICO\r\n"
    "\r\n"
    "\r\n"
    "O Conhecimento de Transporte Eletrônico (CT-e) é o documento fiscal digital que acompanha "
    "cada prestação de serviço de transporte de cargas. Este programa é chamado pelo sistema de "
    "gestão da transportadora: ele monta o CT-e a partir do conhecimento gravado no banco de "
    "dados, assina-o com o certificado digital da empresa, transmite-o à Secretaria da Fazenda, "
    "grava o resultado nas tabelas do sistema, imprime o DACTE e prepara o envio por e-mail. "
    "Para usá-lo, informe a pasta da empresa, o código da operação, o número e a série do "
    "conhecimento (a lista das operações é exibida com o parâmetro ?).\r\n"
    "\r\n";

// Codes the dispatch knows; the ones without a workflow yet say so instead of pretending.
const std::set<int> kOperacoesConhecidas = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                            14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 99};

// Operations that run without the bill-of-lading query and the component set-up.
const std::set<int> kSemConsultaPrincipal = {9, 11, 13, 14, 15, 18, 19, 20, 99};

// The code as the program's dispatch reads it; a code that is not a number is refused like
// an unknown one, so the user is told what went wrong.
std::optional<int> numeroOperacao(const std::string& operacao) {
    const std::string texto = trim(operacao);
    int numero = 0;
    const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), numero);
    if (texto.empty() || erro != std::errc() || fim != texto.data() + texto.size()) {
        return std::nullopt;
    }
    return numero;
}

}  // namespace

std::string textoParametroInvalido() {
    return " \r\n Parametro inválido. Favor entre em contato com o suporte\r\n\r\n";
}

FrmPrincipal::FrmPrincipal(const std::vector<std::string>& parametros, std::string unidade,
                           std::string pastaPrograma, ui::UserInterface ui,
                           const platform::Clock& relogio, Subsistemas subsistemas)
    : execucao_{derivarContexto(parametros, std::move(unidade), std::move(pastaPrograma)),
                Configuracao{}, ui,
                LogTempo(relogio, parametros.empty() ? std::string() : parametros.front(),
                         [&mensagens = ui.mensagens](const std::string& resumo) {
                             mensagens.informacao(resumo);
                         }),
                LogEventos(relogio)},
      subsistemas_(std::move(subsistemas)) {
    LogTempo& log = execucao_.logTempo;
    log.vgbExibeLog = exibeLogTempo(execucao_.contexto.caminhoRaiz("QvTalp.ini"));
    log.ZeraTempoLogGeral("Log Tempo");
    log.TempoTotal = relogio.now();
    log.AdicionaTempoLog("Início Create DM");
    log.AdicionaTempoLog("Fim Create DM");
    log.AdicionaTempoLog("Início Create Principal");
    log.AdicionaTempoLog("Fim Create Principal");
}

void FrmPrincipal::FormActivate() {
    tempo("Início FormActivate do principal");
    execucao_.contexto.CodigoNumerico.clear();
    if (primeiraAtivacao_) {
        primeiraAtivacao_ = false;
        try {
            iniciar();
        } catch (const platform::ProgramEnd&) {
            throw;
        } catch (const Abandono&) {
            // The introductory text stays in the memo for the user to read.
            execucao_.ui.espera.fechar();
            execucao_.ui.principal.mostrar();
        } catch (const std::exception& falha) {
            tratarFalha(falha);
        }
    }
    atualizarBotaoVisualizar();
}

void FrmPrincipal::iniciar() {
    ContextoExecucao& ctx = execucao_.contexto;
    ui::MainWindow& janela = execucao_.ui.principal;

    janela.definirTitulo("QV CTe - Versão: " + platform::programVersion());
    if (trim(ctx.Operacao) == "7") {
        ctx.Operacao = "6";  // cancelling by key runs the same path as by XML
    }
    aplicarSkinUsuario(ctx, janela);

    const std::string pasta = trim(ctx.PastaEmpresa);
    if (pasta.empty()) {
        janela.adicionarMemo(kIntroducao);
        throw Abandono{};
    }
    if (pasta == "?" || pasta == "99") {
        ctx.Operacao = "99";  // the list only: no configuration, no database
    } else {
        if (!platform::fileExists(ctx.caminhoEmpresa("VeroviRI.ini"))) {
            ctx.Operacao = "4";
        }
        ctx.CaminhoEmpresa = platform::normalizePath(ctx.caminhoEmpresa("") + "/");
        execucao_.configuracao = LerConfiguracao(ctx, subsistemas_.selecionarCertificado);
        execucao_.logEventos = LogEventos(ctx.CaminhoEmpresa, execucao_.configuracao.gravarLogCTe,
                                          *execucao_.logEventos.relogio());

        const auto etapa = [this](const Subsistemas::Etapa& acao, const std::string& nome) {
            if (acao) {
                tempo("Início: " + nome);
                acao(execucao_);
                tempo("Fim: " + nome);
            }
        };
        etapa(subsistemas_.abrirBancoDados, "Configurando a conexão com o banco de dados");
        etapa(subsistemas_.criarTabelaCTEENV, "Criação tabela CTEENV");
        etapa(subsistemas_.carregaDadosEmpresa, "Função CarregaDadosEmpresa");
        prepararPastasEModelos();
    }

    if (subsistemas_.reiniciarComponente) {
        subsistemas_.reiniciarComponente(execucao_);
    }
    verificarSchemas();
    janela.mostrarPaginaXmlRetorno(trim(ctx.Operacao) == "3" || trim(ctx.Operacao) == "23");

    const std::optional<int> numero = numeroOperacao(ctx.Operacao);
    if (!numero) {
        ctx.UltimaMensagem = textoParametroInvalido();
        throw std::runtime_error("código de operação inválido");
    }
    int operacao = *numero;
    consultarConhecimento(operacao);
    if (trim(ctx.Operacao) == "3" && subsistemas_.tipoEmissao &&
        subsistemas_.tipoEmissao(execucao_) == 8) {
        ctx.Operacao = "2";  // issued in SVC-SP contingency: consulted by receipt
        operacao = 2;
    }
    desfecho_ = despachar(operacao);
    if (operacao == 1 || operacao == 17) {
        encerrarEnvio();
    }
    janela.mostrar();
}

void FrmPrincipal::prepararPastasEModelos() {
    const ContextoExecucao& ctx = execucao_.contexto;
    tempo("Início: Criação diretórios/arquivos fr3");
    for (const char* sufixo : {"CTe", "CTe/CTE_CONTIG", "CTe/PDF/", "CTe/XML/", "CTe/XML/XML_ANT/",
                               "CTe/XML/CCe/", "CTe/LogCan", "CTe/LogCTe"}) {
        platform::createFolders(ctx.caminhoEmpresa(sufixo));
    }
    if (subsistemas_.salvarModelosDACTE) {
        subsistemas_.salvarModelosDACTE(execucao_);
        if (!platform::fileExists(
                platform::normalizePath(ctx.Unidade + "/QV/CTE/Report/DACTE_3_02.fr3"))) {
            execucao_.msgAutorizadaSucesso(
                " ",
                "Arquivo de impressão do DACTe não encontrado no diretório específico.\r\n"
                "Entre em contato com o suporte");
            execucao_.ui.principal.adicionarMemo(ctx.UltimaMensagem);
        }
    }
    tempo("Fim: Criação diretórios/arquivos fr3");
}

void FrmPrincipal::verificarSchemas() {
    const ContextoExecucao& ctx = execucao_.contexto;
    if (!ctx.VersaoLayout) {
        return;  // the emitter's data is not loaded in this run
    }
    tempo("Início: Validação Schemas cte_v3.00.xsd");
    if (*ctx.VersaoLayout == "3") {
        if (!platform::fileExists(ctx.PastaPrograma + "Schemas/V300/cte_v3.00.xsd")) {
            execucao_.msgAutorizadaSucesso(
                " ", "Favor atualizar os schemas da Versão 3.0 no diretório:\r\n" +
                         ctx.PastaPrograma +
                         "Schemas/V300/\r\n\r\nEntre em contato com o suporte.");
            execucao_.ui.principal.adicionarMemo(ctx.UltimaMensagem);
        }
        if (subsistemas_.definirVersaoDocumento) {
            subsistemas_.definirVersaoDocumento("3.00");
        }
    }
    tempo("Fim: Validação Schemas cte_v3.00.xsd");
}

void FrmPrincipal::consultarConhecimento(int operacao) {
    if (kSemConsultaPrincipal.count(operacao) != 0) {
        return;
    }
    if (subsistemas_.consultaConhecimento) {
        tempo("Início: Consulta SQL Principal");
        subsistemas_.consultaConhecimento(execucao_);
        tempo("Fim: Consulta SQL Principal");
    }
    if (execucao_.contexto.ModeloCTe == "67" && subsistemas_.prepararCTeOS) {
        subsistemas_.prepararCTeOS(execucao_);
    }
    if (subsistemas_.configurarComponente) {
        tempo("Início: Configuração componente \"ComponenteCTe\"");
        subsistemas_.configurarComponente(execucao_);
        tempo("Fim: Configuração componente \"ComponenteCTe\"");
    }
}

operations::Desfecho FrmPrincipal::despachar(int operacao) {
    ContextoExecucao& ctx = execucao_.contexto;
    ui::MainWindow& janela = execucao_.ui.principal;
    if (operacao == 99) {
        MenuParametros(execucao_.ui.mensagens);
        platform::EncerrarPrograma();
    }
    if (operacao == 16) {
        return {};
    }
    if (kOperacoesConhecidas.count(operacao) == 0) {
        ctx.UltimaMensagem = textoParametroInvalido();
        janela.adicionarMemo(ctx.UltimaMensagem);
        return {};
    }
    const auto workflow = subsistemas_.operacoes.find(operacao);
    if (workflow == subsistemas_.operacoes.end()) {
        janela.adicionarMemo(kOperacaoIndisponivel);
        return {};
    }
    return workflow->second(execucao_);
}

// Operations 1 and 17: an authorised CT-e ends the run unless the user wants to see it.
void FrmPrincipal::encerrarEnvio() {
    ContextoExecucao& ctx = execucao_.contexto;
    ui::MainWindow& janela = execucao_.ui.principal;
    const bool temMensagem = !trim(ctx.UltimaMensagem).empty();
    if (execucao_.configuracao.ExibirDadosAutorizacao == "S") {
        if (temMensagem) {
            janela.limparMemo();
            janela.adicionarMemo(ctx.UltimaMensagem);
        }
        return;
    }
    const int status = desfecho_.statusAutoridade;
    if ((status >= 100 && status <= 104) || status == 206) {
        fechar();
    }
    if (temMensagem) {
        janela.limparMemo();
        janela.adicionarMemo(ctx.UltimaMensagem);
    }
}

void FrmPrincipal::tratarFalha(const std::exception& falha) {
    ContextoExecucao& ctx = execucao_.contexto;
    ui::MainWindow& janela = execucao_.ui.principal;
    if (const auto* depoisDaResposta = dynamic_cast<const operations::FalhaComDesfecho*>(&falha)) {
        desfecho_ = depoisDaResposta->desfecho();
    }
    if (desfecho_.statusAutoridade == 204) {
        fechar();
    }
    execucao_.ui.espera.fechar();
    janela.mostrar();
    janela.limparMemo();
    // A failure that left no result text of its own is told in its own words.
    janela.adicionarMemo(trim(ctx.UltimaMensagem).empty() ? std::string(falha.what())
                                                          : ctx.UltimaMensagem);
}

void FrmPrincipal::atualizarBotaoVisualizar() {
    // The captions that depend on the consultation's answer come with those operations.
    const ContextoExecucao& ctx = execucao_.contexto;
    const std::string operacao = trim(ctx.Operacao);
    const bool consulta = operacao == "2" || operacao == "3";
    execucao_.ui.principal.botaoVisualizar(consulta || !trim(ctx.UltimaMensagem).empty(),
                                           consulta ? "&Visualizar\rDACTe" : "");
}

void FrmPrincipal::fechar() {
    if (subsistemas_.ofertaRelatorioViagem) {
        subsistemas_.ofertaRelatorioViagem(execucao_);
    }
    platform::EncerrarPrograma();
}

}  // namespace app
