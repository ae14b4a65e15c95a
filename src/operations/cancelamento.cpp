// Cancels an authorised CT-e, records it, queues its mail and prints the notice.
#include "operations/cancelamento.h"

#include <exception>
#include <optional>
#include <vector>

#include "cte/xml/digits.h"
#include "operations/chama_dedida.h"
#include "operations/consulta_execucao.h"
#include "operations/destinatarios.h"
#include "operations/fila_email.h"
#include "operations/impressao_cancelado.h"
#include "operations/texto_campo.h"
#include "platform/shutdown.h"
#include "records/carimbo_usuario.h"
#include "records/consulta_registros.h"
#include "records/situacao_conhecimento.h"
#include "run/aviso_certificado.h"
#include "run/conf_componente_cte.h"

namespace operations {

namespace {

using db::Banco;

constexpr std::string_view kJaCancelado = "Conhecimento Transporte já cancelado.";
constexpr int kEventoRegistrado = 135;
constexpr int kEventoDuplicado = 631;
// A retry after an answer that never arrived may meet this instead of the duplicate.
constexpr int kJaCanceladoNaAutoridade = 218;

platform::TDateTime agora(const run::Execucao& execucao) {
    return execucao.logEventos.relogio()->now();
}

void adicionarLinhas(ui::MainWindow& janela, std::initializer_list<std::string_view> linhas) {
    for (const std::string_view linha : linhas) {
        janela.adicionarMemo(linha);
    }
}

// A bill a manifest carries (NO_MDFE) is never cancelled here: the manifest must go first.
void recusarSeNoManifesto(run::Execucao& execucao) {
    const run::ContextoExecucao& ctx = execucao.contexto;
    const std::optional<std::string> manifesto = records::manifestoDoConhecimento(
        *execucao.bancoDados, ctx.BancoDados, ctx.NumeroCTe, ctx.SerieCTe);
    if (manifesto && !manifesto->empty()) {
        execucao.ui.mensagens.informacao(
            "Não é possível cancelar o CTe.\r \rCTe vinculado ao MDFe nº " + *manifesto + ".");
        platform::EncerrarPrograma();
    }
}

// With an open manifest carrying the bill the user decides; "Não" ends the program.
void confirmarVinculoMDFe(run::Execucao& execucao) {
    const run::ContextoExecucao& ctx = execucao.contexto;
    const std::string vinculo = VinculoMDFe(*execucao.bancoDados, ctx.NumeroCTe, ctx.SerieCTe);
    if (vinculo.empty()) {
        return;
    }
    if (!execucao.ui.mensagens.Mensagem(
            "Confirmação",
            "Este CT-e está vinculado ao MDF-e: '" + vinculo + "'\r\nDeseja realmente cancelá-lo?",
            ui::Botoes::SimNao)) {
        platform::EncerrarPrograma();
    }
}

cte::sefaz::EventoItem eventoCancelamento(const run::Execucao& execucao, std::string_view chave,
                                          std::string_view protocolo, const std::string& motivo) {
    cte::sefaz::EventoItem item;
    item.infEvento.chCTe = std::string(chave);
    item.infEvento.CNPJ = cte::xml::DocumentoCNPJCPF(execucao.dadosEmpresa.CGC);
    item.infEvento.dhEvento = agora(execucao);
    item.infEvento.tpEvento = cte::sefaz::TipoEvento::teCancelamento;
    item.infEvento.detEvento.xJust = motivo;
    item.infEvento.detEvento.nProt = std::string(protocolo);
    return item;
}

// False when the records could not be written; the memo then says why.
bool registrarCancelamentoAutorizado(run::Execucao& execucao, const std::string& motivo,
                                     const cte::sefaz::RetInfEvento& resultado) {
    const run::ContextoExecucao& ctx = execucao.contexto;
    const Banco tipo = execucao.contexto.BancoDados;
    const platform::TDateTime hoje = agora(execucao);
    try {
        records::registrarCancelamento(
            *execucao.bancoDados, tipo, ctx.NumeroCTe, ctx.SerieCTe,
            {.protocolo = resultado.nProt,
             .motivo = motivo,
             .mensagem = "CT-e Cancelado - " +
                         platform::formatDateTime("dd/mm/yyyy", resultado.dhRegEvento),
             .usuario = records::usuarioDoRegistro(tipo, ctx.CodigoUsuario, hoje),
             .hoje = hoje});
        return true;
    } catch (const std::exception& falha) {
        adicionarLinhas(execucao.ui.principal,
                        {"Erro ao Gravar os Dados da Autorização", " ", falha.what()});
        return false;
    }
}

void enfileirarEmail(run::Execucao& execucao, std::string_view chave) {
    const run::ContextoExecucao& ctx = execucao.contexto;
    if (!execucao.conhecimento.linha) {
        return;
    }
    const std::string destinatarios =
        listaDestinatarios(*execucao.conhecimento.linha, execucao.configuracao.emailBackUP,
                           execucao.dadosEmpresa.EMAIL);
    GravarEmail(*execucao.bancoDados, execucao.contexto.BancoDados, ctx.NumeroCTe, ctx.SerieCTe,
                destinatarios, chave, execucao.ui.mensagens);
}

// The records are already written: a notice that cannot be printed is told, not undone.
bool imprimirComprovante(run::Execucao& execucao) {
    try {
        imprimirCancelado(execucao);
        return true;
    } catch (const std::exception& falha) {
        adicionarLinhas(execucao.ui.principal,
                        {"Erro ao imprimir o comprovante de cancelamento", " ", falha.what()});
        return false;
    }
}

void cancelamentoRegistrado(run::Execucao& execucao, std::string_view chave,
                            const std::string& motivo, const cte::sefaz::RetInfEvento& resultado) {
    const bool gravado = registrarCancelamentoAutorizado(execucao, motivo, resultado);
    enfileirarEmail(execucao, chave);
    execucao.ui.espera.fechar();
    const bool impresso = imprimirComprovante(execucao);
    // After the notice: the mailer attaches it.
    chamaDEDIDA(execucao.contexto, execucao.ui.mensagens);
    // A failure stays on the screen: ending the run would hide that the records or the notice
    // are missing for a CT-e the authority has cancelled.
    if (execucao.configuracao.ExibirDadosAutorizacao != "S" && gravado && impresso) {
        platform::EncerrarPrograma();
    }
    const std::string dataHora =
        platform::formatDateTime("dd/mm/yyyy hh:nn:ss", resultado.dhRegEvento);
    adicionarLinhas(
        execucao.ui.principal,
        {"                          CT-e Cancelado com Sucesso", " ",
         " Chave: " + std::string(chave), " Justificativa: " + motivo,
         " Protocolo: " + resultado.nProt, " Status: " + std::to_string(resultado.cStat),
         " Motivo: " + resultado.xMotivo, " Data/Hora: " + dataHora, " "});
}

}  // namespace

std::string VinculoMDFe(db::Backend& banco, std::string_view numero, std::string_view serie) {
    try {
        auto empresa = banco.select("SELECT CFG_MDFE FROM DADOSSIS");
        if (!empresa->next() || trim(empresa->text("CFG_MDFE")).empty()) {
            return {};
        }
        auto manifesto = banco.select(
            "SELECT M.CODIGO_MD, M.SERIE FROM MDFEDOC D JOIN SIMDFE M ON M.CODIGO_MD = "
            "D.CODIGO_MD AND M.SERIE = D.SERIE_MD WHERE D.COD_DOC = ? AND D.SERIE_DOC = ? AND "
            "D.TP_DOC = 2 AND M.STATUS IN ('A', 'E')",
            {ZerosEsquerda(numero, 6), std::string(serie)});
        if (!manifesto->next()) {
            return {};
        }
        const std::string codigo = trim(manifesto->text("CODIGO_MD"));
        if (codigo.empty()) {
            return {};
        }
        return "Código: " + codigo + " Série: " + trim(manifesto->text("SERIE"));
    } catch (const db::Error&) {
        // A company without the manifest tables has no manifest to protect.
        return {};
    }
}

void CancelarCTe(run::Execucao& execucao, ui::JanelaMotivo& janela, std::string_view chave,
                 std::string_view protocoloAutorizacao) {
    run::ContextoExecucao& ctx = execucao.contexto;
    ui::UserInterface& ui = execucao.ui;
    ui.espera.fechar();
    const std::string motivo =
        PedirMotivo(janela, ui.mensagens, tamanhoMaximoMotivo(execucao.contexto.BancoDados));
    if (motivo.empty()) {
        platform::EncerrarPrograma();
    }
    run::ComponenteExecucao& componente = *execucao.componente;
    ui.espera.mostrar("Cancelando CTe " + ctx.NumeroCTe,
                      componente.dacte.Sistema + " - " + componente.TextoAmbiente);
    cte::sefaz::ComponenteCTe& cte = componente.componente;
    cte.Eventos.Evento.clear();
    cte.Eventos.Evento.push_back(eventoCancelamento(execucao, chave, protocoloAutorizacao, motivo));
    cte::sefaz::ResultadoEvento resposta;
    try {
        resposta = cte.EnviarEvento(10);
    } catch (const cte::sefaz::FalhaServico<cte::sefaz::ResultadoEvento>& falha) {
        resposta = falha.resultado();
        ui.espera.fechar();
        ui.principal.limparMemo();
        adicionarLinhas(ui.principal, {" Erro ao Cancelar o CT-e", "", falha.what()});
    }
    const std::vector<cte::sefaz::RetInfEvento>& resultados = resposta.EventoRetorno.retEvento;
    const int status = resultados.empty() ? 0 : resultados.front().cStat;
    if (status == kEventoRegistrado) {
        cancelamentoRegistrado(execucao, chave, motivo, resultados.front());
    } else if (status == kEventoDuplicado || status == kJaCanceladoNaAutoridade) {
        // Cancelled before: the authority's record is brought into the company's tables.
        ui.principal.limparMemo();
        operacaoConsultaPorChave(execucao);
    }
}

void operacaoCancelamento(run::Execucao& execucao, ui::JanelaMotivo& janela) {
    if (execucao.componente == nullptr || !execucao.bancoDados) {
        return;  // start-up did not reach the component or the database
    }
    run::ContextoExecucao& ctx = execucao.contexto;
    recusarSeNoManifesto(execucao);
    run::AvisoVencimentoCertificado(execucao);
    const std::optional<records::RegistroCancelavel> registro =
        records::lerRegistroCancelavel(*execucao.bancoDados, ctx.NumeroCTe, ctx.SerieCTe);
    if (!registro) {
        ctx.UltimaMensagem = " \r\n Conhecimento Transporte não encontrado na base de dados!";
        execucao.ui.principal.adicionarMemo(ctx.UltimaMensagem);
        return;
    }
    if (registro->cancelada) {
        execucao.guardarMensagemResultado(" ", kJaCancelado);
        execucao.ui.principal.adicionarMemo(ctx.UltimaMensagem);
        return;
    }
    if (execucao.contexto.BancoDados == Banco::Dbf) {
        confirmarVinculoMDFe(execucao);
    }
    CancelarCTe(execucao, janela, registro->chave, registro->protocolo);
}

}  // namespace operations
