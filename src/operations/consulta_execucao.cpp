#include "operations/consulta_execucao.h"

#include "app/conf_componente_cte.h"
#include "cte/xml/carregar_conhecimentos.h"
#include "cte/xml/numeric_code.h"
#include "operations/cancelamento_consultado.h"
#include "operations/consulta_recriar_xml.h"
#include "operations/geracao_anterior.h"
#include "operations/impressao_dacte.h"
#include "platform/paths.h"

namespace operations {

namespace {

// Runs `consultar` on `contexto`; what the authority answered stays for the main window's view
// button, also when the consultation fails afterwards.
template <typename Consulta>
void consultarParaVisualizar(app::Execucao& execucao, ContextoConsulta& contexto,
                             Consulta consultar) {
    const auto guardar = [&] {
        execucao.componente->respostaRecibo = contexto.respostaRecibo;
        execucao.componente->respostaChave = contexto.respostaChave;
    };
    try {
        consultar();
    } catch (...) {
        guardar();
        throw;
    }
    guardar();
}

void consultarPorChave(app::Execucao& execucao, const std::string& reciboEnvio) {
    ContextoConsulta contexto = contextoDaExecucao(execucao);
    contexto.ReciboEnvio = reciboEnvio;
    consultarParaVisualizar(execucao, contexto, [&] {
        ConsultaPorChave(contexto, execucao.contexto.NumeroCTe, execucao.contexto.SerieCTe);
    });
}

void imprimirDocumento(app::Execucao& execucao, const std::string& arquivo) {
    cte::model::Conhecimentos& lista = execucao.componente->componente.Conhecimentos;
    lista.Clear();
    cte::xml::LoadFromFile(lista, platform::resolvePath(arquivo));
    if (lista.Count() > 0) {
        ImpressaoDACTE(execucao).imprimir(lista[0].CTe);
    }
}

}  // namespace

ContextoConsulta contextoDaExecucao(app::Execucao& execucao) {
    app::ContextoExecucao& ctx = execucao.contexto;
    app::ComponenteExecucao& componente = *execucao.componente;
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
    if (const platform::Clock* relogio = execucao.logEventos.relogio()) {
        contexto.agora = [relogio] { return relogio->now(); };
    }
    contexto.evento = [&execucao](std::string_view texto) {
        execucao.logEventos.GravaLogCTe(texto);
    };
    contexto.msgAutorizadaSucesso = [&execucao](std::string_view titulo, std::string_view texto) {
        execucao.msgAutorizadaSucesso(titulo, texto);
    };
    contexto.novoCodigoNumerico = cte::xml::GeraNumeroAleatorio;
    contexto.RecriandoXML = [&execucao](std::string_view lote, std::string_view chave) {
        RecriandoXML(execucao, lote, chave);
    };
    contexto.imprimirDACTE = [&execucao](const std::string& arquivo) {
        imprimirDocumento(execucao, arquivo);
    };
    contexto.entregarGeracaoAnterior = [&ctx] { entregarGeracaoAnterior(ctx); };
    return contexto;
}

void operacaoConsultaPorRecibo(app::Execucao& execucao, ui::JanelaMotivo* janelaMotivo) {
    ContextoConsulta contexto = contextoDaExecucao(execucao);
    if (janelaMotivo != nullptr) {
        contexto.gravarCancelamentoConsultado = [&contexto,
                                                 janelaMotivo](const std::string& arquivo) {
            return GravarCancelamentoConsultado(contexto, *janelaMotivo, arquivo);
        };
    }
    consultarParaVisualizar(execucao, contexto, [&] { ConsultaPorRecibo(contexto); });
}

void operacaoConsultaPorChave(app::Execucao& execucao) {
    consultarPorChave(execucao, {});
}

void operacaoConsultaPorReciboRegistro(app::Execucao& execucao) {
    ContextoConsulta contexto = contextoDaExecucao(execucao);
    ConsultaPorReciboRegistro(contexto);
}

ConsultasEnvio consultasDoEnvio() {
    // The send flow's own operation never records a cancellation found by the receipt.
    return {
        .porRecibo = [](app::Execucao& execucao) { operacaoConsultaPorRecibo(execucao, nullptr); },
        .porChave = consultarPorChave};
}

}  // namespace operations
