// The main window's flow: start-up, the run's one operation, then its outcome or the end.
#include "app/principal.h"

#include <stdexcept>

#include "app/skin.h"
#include "operations/falha_com_desfecho.h"
#include "platform/paths.h"
#include "platform/shutdown.h"
#include "platform/texto_campo.h"
#include "platform/version.h"
#include "run/conf_componente_cte.h"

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

// 3.00 keeps its caption; only the newer layout is named.
std::string tituloPrincipal(bool leiaute400) {
    return "QV CTe - Versão: " + platform::programVersion() + (leiaute400 ? " - Leiaute 4.00" : "");
}

}  // namespace

std::string textoParametroInvalido() {
    return " \r\n Parametro inválido. Favor entre em contato com o suporte\r\n\r\n";
}

FrmPrincipal::FrmPrincipal(const std::vector<std::string>& parametros, std::string unidade,
                           std::string pastaPrograma, ui::UserInterface ui,
                           ui::JanelasOperacao janelas, const platform::Clock& relogio,
                           Subsistemas subsistemas, std::span<const operations::Operacao> catalogo)
    : execucao_{run::derivarContexto(parametros, std::move(unidade), std::move(pastaPrograma)),
                run::Configuracao{}, ui,
                run::LogTempo(relogio, parametros.empty() ? std::string() : parametros.front(),
                              [&mensagens = ui.mensagens](const std::string& resumo) {
                                  mensagens.informacao(resumo);
                              }),
                run::LogEventos(relogio)},
      janelas_(janelas),
      subsistemas_(std::move(subsistemas)),
      catalogo_(catalogo) {
    run::LogTempo& log = execucao_.logTempo;
    log.vgbExibeLog = run::exibeLogTempo(execucao_.contexto.caminhoRaiz("QvTalp.ini"));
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
    run::ContextoExecucao& ctx = execucao_.contexto;
    ui::MainWindow& janela = execucao_.ui.principal;

    janela.definirTitulo(tituloPrincipal(false));
    if (execucao_.componente != nullptr) {
        // A bill whose emission type picks no template (EPEC, blank) prints on this one.
        execucao_.componente->dacte.Modelo = ctx.PastaPrograma + "Report/DACTE_3_02.fr3";
    }
    // By key runs the same path as by XML, whatever zeros the host put before the code.
    if (ctx.Operacao == run::CodigoOperacao::CancelamentoPelaChave) {
        ctx.Operacao = run::CodigoOperacao::Cancelamento;
    }
    aplicarSkinUsuario(ctx, janela);

    const std::string pasta = platform::trim(ctx.PastaEmpresa);
    if (pasta.empty()) {
        janela.adicionarMemo(kIntroducao);
        throw Abandono{};
    }
    if (pasta == "?" || pasta == "99") {
        ctx.Operacao =
            run::CodigoOperacao::Parametros;  // the list only: no configuration, no database
    } else {
        if (!platform::fileExists(ctx.caminhoEmpresa("VeroviRI.ini"))) {
            ctx.Operacao = run::CodigoOperacao::Configuracao;
        }
        ctx.CaminhoEmpresa = platform::normalizePath(ctx.caminhoEmpresa("") + "/");
        execucao_.configuracao = run::LerConfiguracao(ctx, subsistemas_.selecionarCertificado);
        if (execucao_.configuracao.leiaute.versao400()) {
            janela.definirTitulo(tituloPrincipal(true));
        }
        execucao_.logEventos =
            run::LogEventos(ctx.CaminhoEmpresa, execucao_.configuracao.gravarLogCTe,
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
    janela.definirPaginaVisivel(ui::PaginaXml::XmlRetorno,
                                ctx.Operacao == run::CodigoOperacao::ConsultaChave ||
                                    ctx.Operacao == run::CodigoOperacao::ConsultaReciboRegistro);

    // A code that is not a number is refused like an unknown one, so the user is told.
    if (!ctx.Operacao) {
        ctx.UltimaMensagem = textoParametroInvalido();
        throw std::runtime_error("código de operação inválido");
    }
    bloquearConhecimento(*ctx.Operacao);
    consultarConhecimento(*ctx.Operacao);
    if (ctx.Operacao == run::CodigoOperacao::ConsultaChave &&
        !execucao_.configuracao.leiaute.versao400() && subsistemas_.tipoEmissao &&
        subsistemas_.tipoEmissao(execucao_) == 8) {
        // issued in SVC-SP contingency: consulted by receipt (layout 4.00 has none)
        ctx.Operacao = run::CodigoOperacao::ConsultaRecibo;
    }
    const run::CodigoOperacao codigo = *ctx.Operacao;
    const operations::Desfecho desfecho = despachar(codigo);
    if (codigo == run::CodigoOperacao::CriaEnvia || codigo == run::CodigoOperacao::Reenvio) {
        encerrarEnvio(desfecho);
    }
    janela.mostrar();
}

void FrmPrincipal::prepararPastasEModelos() {
    const run::ContextoExecucao& ctx = execucao_.contexto;
    tempo("Início: Criação diretórios/arquivos fr3");
    for (const char* sufixo : {"CTe", "CTe/CTE_CONTIG", "CTe/PDF/", "CTe/XML/", "CTe/XML/XML_ANT/",
                               "CTe/XML/CCe/", "CTe/LogCan", "CTe/LogCTe"}) {
        platform::createFolders(ctx.caminhoEmpresa(sufixo));
    }
    if (subsistemas_.salvarModelosDACTE) {
        subsistemas_.salvarModelosDACTE(execucao_);
        if (!platform::fileExists(ctx.PastaPrograma + "Report/DACTE_3_02.fr3")) {
            execucao_.guardarMensagemResultado(
                " ",
                "Arquivo de impressão do DACTe não encontrado no diretório específico.\r\n"
                "Entre em contato com o suporte");
            execucao_.ui.principal.adicionarMemo(ctx.UltimaMensagem);
        }
    }
    tempo("Fim: Criação diretórios/arquivos fr3");
}

void FrmPrincipal::verificarSchemas() {
    const run::ContextoExecucao& ctx = execucao_.contexto;
    if (!ctx.VersaoLayout) {
        return;  // the emitter's data is not loaded in this run
    }
    // A company on 4.00 names its layout; otherwise the emitter's marker picks 3.00.
    const bool v400 = execucao_.configuracao.leiaute.versao400();
    const std::string arquivo = v400 ? "cte_v4.00.xsd" : "cte_v3.00.xsd";
    tempo("Início: Validação Schemas " + arquivo);
    if (v400 || *ctx.VersaoLayout == "3") {
        const std::string pasta = ctx.PastaPrograma + (v400 ? "Schemas/V400/" : "Schemas/V300/");
        if (!platform::fileExists(pasta + arquivo)) {
            execucao_.guardarMensagemResultado(
                " ", std::string("Favor atualizar os schemas da Versão ") + (v400 ? "4.0" : "3.0") +
                         " no diretório:\r\n" + pasta + "\r\n\r\nEntre em contato com o suporte.");
            execucao_.ui.principal.adicionarMemo(ctx.UltimaMensagem);
        }
        if (subsistemas_.definirVersaoDocumento) {
            subsistemas_.definirVersaoDocumento(v400 ? "4.00" : "3.00");
        }
    }
    tempo("Fim: Validação Schemas " + arquivo);
}

// Held before the bill is read (its numeric code is fixed there) and until the run ends.
void FrmPrincipal::bloquearConhecimento(run::CodigoOperacao codigo) {
    using run::CodigoOperacao;
    if (codigo == CodigoOperacao::Parametros || codigo == CodigoOperacao::Configuracao ||
        codigo == CodigoOperacao::StatusServico || codigo == CodigoOperacao::VisualizaStatus) {
        return;
    }
    run::ContextoExecucao& ctx = execucao_.contexto;
    try {
        execucao_.bloqueio = run::BloqueioConhecimento::adquirir(
            ctx.CaminhoEmpresa, ctx.NumeroCTe, ctx.SerieCTe, esperaBloqueio_, [this, &ctx] {
                execucao_.ui.espera.mostrar(
                    "Aguardando outra execução no conhecimento " + ctx.NumeroCTe + "...", "");
            });
    } catch (const run::BloqueioOcupado& ocupado) {
        ctx.UltimaMensagem = ocupado.what();
        throw;
    }
}

void FrmPrincipal::consultarConhecimento(run::CodigoOperacao codigo) {
    // A code the catalogue does not know still runs the query before it is refused.
    const operations::Operacao* operacao = operations::procurarOperacao(catalogo_, codigo);
    if (operacao != nullptr && !operacao->consultaPrincipal) {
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

operations::Desfecho FrmPrincipal::despachar(run::CodigoOperacao codigo) {
    run::ContextoExecucao& ctx = execucao_.contexto;
    ui::MainWindow& janela = execucao_.ui.principal;
    const operations::Operacao* operacao = operations::procurarOperacao(catalogo_, codigo);
    if (operacao == nullptr) {
        ctx.UltimaMensagem = textoParametroInvalido();
        janela.adicionarMemo(ctx.UltimaMensagem);
        return {};
    }
    if (!operacao->executar) {
        janela.adicionarMemo(kOperacaoIndisponivel);
        return {};
    }
    return operacao->executar(execucao_, janelas_);
}

// Operations 1 and 17: an authorised CT-e ends the run unless the user wants to see it.
void FrmPrincipal::encerrarEnvio(const operations::Desfecho& desfecho) {
    run::ContextoExecucao& ctx = execucao_.contexto;
    ui::MainWindow& janela = execucao_.ui.principal;
    const bool temMensagem = !platform::trim(ctx.UltimaMensagem).empty();
    if (execucao_.configuracao.ExibirDadosAutorizacao == "S") {
        if (temMensagem) {
            janela.limparMemo();
            janela.adicionarMemo(ctx.UltimaMensagem);
        }
        return;
    }
    const int status = desfecho.statusAutoridade;
    if (((status >= 100 && status <= 104) || status == 206) && !desfecho.falhaAposAutorizacao &&
        !desfecho.autorizadoPelaConsulta) {
        fechar();
    }
    if (temMensagem) {
        janela.limparMemo();
        janela.adicionarMemo(ctx.UltimaMensagem);
    }
}

void FrmPrincipal::tratarFalha(const std::exception& falha) {
    run::ContextoExecucao& ctx = execucao_.contexto;
    ui::MainWindow& janela = execucao_.ui.principal;
    const auto* depoisDaResposta = dynamic_cast<const operations::FalhaComDesfecho*>(&falha);
    if (depoisDaResposta != nullptr && depoisDaResposta->desfecho().statusAutoridade == 204 &&
        !depoisDaResposta->desfecho().falhaAposAutorizacao) {
        fechar();
    }
    execucao_.ui.espera.fechar();
    janela.mostrar();
    janela.limparMemo();
    // A failure that left no result text of its own is told in its own words.
    janela.adicionarMemo(platform::trim(ctx.UltimaMensagem).empty() ? std::string(falha.what())
                                                                    : ctx.UltimaMensagem);
}

void FrmPrincipal::atualizarBotaoVisualizar() {
    // The captions that depend on the consultation's answer come with those operations.
    const run::ContextoExecucao& ctx = execucao_.contexto;
    const bool consulta = ctx.Operacao == run::CodigoOperacao::ConsultaRecibo ||
                          ctx.Operacao == run::CodigoOperacao::ConsultaChave;
    // Elsewhere the button prints the memo's text: it must not show up without a caption.
    execucao_.ui.principal.botaoVisualizar(consulta || !platform::trim(ctx.UltimaMensagem).empty(),
                                           consulta ? "&Visualizar\rDACTe" : "&Visualizar");
}

void FrmPrincipal::fechar() {
    if (subsistemas_.ofertaRelatorioViagem) {
        subsistemas_.ofertaRelatorioViagem(execucao_);
    }
    platform::EncerrarPrograma();
}

}  // namespace app
