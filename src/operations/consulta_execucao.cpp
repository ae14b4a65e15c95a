// Runs the consultations on the run's bill: operations 2, 3, 23 and the send flow's.
#include "operations/consulta_execucao.h"

#include "cte/xml/carregar_conhecimentos.h"
#include "cte/xml/numeric_code.h"
#include "operations/cancelamento_consultado.h"
#include "operations/consulta_recriar_xml.h"
#include "operations/geracao_anterior.h"
#include "operations/impressao_apos_registro.h"
#include "operations/impressao_dacte.h"
#include "platform/paths.h"
#include "run/conf_componente_cte.h"

namespace operations {

namespace {

// Runs `consultar` on `contexto`; what the authority answered stays for the main window's view
// button, also when the consultation fails afterwards.
template <typename Consulta>
void consultarParaVisualizar(run::Execucao& execucao, ContextoConsulta& contexto,
                             Consulta consultar) {
    // One lambda serves both the normal and the failing path, so the same two answers are copied
    // whichever way the consultation ends. They are read from `contexto`, which the consultation
    // fills as it goes.
    const auto guardar = [&] {
        execucao.componente->respostaRecibo = contexto.respostaRecibo;
        execucao.componente->respostaChave = contexto.respostaChave;
    };
    try {
        consultar();
    } catch (...) {
        guardar();
        // The failure goes on unchanged; only the copying is slipped in before it.
        throw;
    }
    guardar();
}

// Both texts travel inside the context, where ConsultaPorChave reads them. Operation 3 passes two
// empty ones; the send flow passes its own through consultasDoEnvio.
void consultarPorChave(run::Execucao& execucao, const std::string& reciboEnvio,
                       const std::string& chaveAutoridade) {
    ContextoConsulta contexto = contextoDaExecucao(execucao);
    contexto.ReciboEnvio = reciboEnvio;
    contexto.ChaveAutoridade = chaveAutoridade;
    consultarParaVisualizar(execucao, contexto, [&] {
        ConsultaPorChave(contexto, execucao.contexto.NumeroCTe, execucao.contexto.SerieCTe);
    });
}

// The consultation has recorded what it found: a print that fails is told in the memo.
void imprimirDocumento(run::Execucao& execucao, const std::string& arquivo) {
    imprimirAposRegistro(execucao, execucao.contexto.NumeroCTe, [&] {
        cte::model::Conhecimentos& lista = execucao.componente->componente.Conhecimentos;
        // The list belongs to the run's component and may still hold an earlier document. It is
        // emptied so that lista[0] below is the one just loaded.
        lista.Clear();
        cte::xml::LoadFromFile(lista, platform::resolvePath(arquivo));
        if (lista.Count() > 0) {
            ImpressaoDACTE(execucao).imprimir(lista[0].CTe);
        }
    });
}

}  // namespace

// The result refers to the run instead of copying it: the database, the component,
// `UltimaMensagem` and `Operacao` are references, and several callbacks capture `execucao`. It
// must therefore not outlive the run, and a change of `Operacao` reaches the run directly.
ContextoConsulta contextoDaExecucao(run::Execucao& execucao) {
    run::ContextoExecucao& ctx = execucao.contexto;
    run::ComponenteExecucao& componente = *execucao.componente;
    // The reference members have to be bound here, at initialisation; the plain values and
    // callbacks have defaults and are assigned afterwards.
    ContextoConsulta contexto{.banco = *execucao.bancoDados,
                              .tipo = ctx.BancoDados,
                              .componente = componente.componente,
                              .ui = execucao.ui,
                              .UltimaMensagem = ctx.UltimaMensagem,
                              .Operacao = ctx.Operacao};
    contexto.NumeroCTe = ctx.NumeroCTe;
    contexto.SerieCTe = ctx.SerieCTe;
    contexto.CodigoUsuario = ctx.CodigoUsuario;
    contexto.CaminhoEmpresa = ctx.CaminhoEmpresa;
    contexto.TextoAmbiente = componente.TextoAmbiente;
    contexto.UFEmitente = execucao.dadosEmpresa.UF;
    contexto.CNPJEmitente = execucao.dadosEmpresa.CGC;
    contexto.semRecibo = execucao.configuracao.leiaute.versao400();
    // Without a clock `agora` stays empty. The lambda keeps a copy of the pointer, since `relogio`
    // itself ends with this block.
    if (const platform::Clock* relogio = execucao.logEventos.relogio()) {
        contexto.agora = [relogio] { return relogio->now(); };
    }
    contexto.evento = [&execucao](std::string_view texto) {
        execucao.logEventos.GravaLogCTe(texto);
    };
    contexto.guardarMensagemResultado = [&execucao](std::string_view titulo,
                                                    std::string_view texto) {
        execucao.guardarMensagemResultado(titulo, texto);
    };
    contexto.novoCodigoNumerico = cte::xml::GeraNumeroAleatorio;
    contexto.RecriandoXML = [&execucao](std::string_view lote, std::string_view chave) {
        RecriandoXML(execucao, lote, chave);
    };
    contexto.imprimirDACTE = [&execucao](const std::string& arquivo) {
        imprimirDocumento(execucao, arquivo);
    };
    // `ctx` names the run's own context, not a local copy, so the callback still works after this
    // function has returned.
    contexto.entregarGeracaoAnterior = [&ctx] { entregarGeracaoAnterior(ctx); };
    return contexto;
}

void operacaoConsultaPorRecibo(run::Execucao& execucao, ui::JanelaMotivo* janelaMotivo) {
    ContextoConsulta contexto = contextoDaExecucao(execucao);
    if (janelaMotivo != nullptr) {
        // The callback refers to the very context that stores it, so that context must stay in
        // place until the consultation ends. Without a window it is left empty, and no saved
        // document is then examined for a cancellation.
        contexto.gravarCancelamentoConsultado = [&contexto,
                                                 janelaMotivo](const std::string& arquivo) {
            return GravarCancelamentoConsultado(contexto, *janelaMotivo, arquivo);
        };
    }
    consultarParaVisualizar(execucao, contexto, [&] { ConsultaPorRecibo(contexto); });
}

void operacaoConsultaPorChave(run::Execucao& execucao) {
    consultarPorChave(execucao, {}, {});
}

void operacaoConsultaPorReciboRegistro(run::Execucao& execucao) {
    // No cancellation callback is set for operation 23. The consultation itself puts the received
    // protocols on the return page.
    ContextoConsulta contexto = contextoDaExecucao(execucao);
    ConsultaPorReciboRegistro(contexto);
}

// Hands the send flow two functions; each builds a fresh context from the run when it is called,
// so it sees the number, series and key settings of that moment.
ConsultasEnvio consultasDoEnvio() {
    // The send flow's own operation never records a cancellation found by the receipt.
    return {
        .porRecibo = [](run::Execucao& execucao) { operacaoConsultaPorRecibo(execucao, nullptr); },
        .porChave = consultarPorChave};
}

}  // namespace operations
