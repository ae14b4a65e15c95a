// Runs a CT-e build on the run's bill and keeps what it decided for the rest of the run.
#include "operations/construcao_execucao.h"

#include "operations/finalizacao_contingencia.h"
#include "run/conf_componente_cte.h"

namespace operations {

// Prepares the state a CT-e builder works on, runs the builder and carries its decisions back to
// the run. construirDocumento copies environment and form of emission from the component's
// settings into a local ComponenteCTe, contextoConstrucao ties that and the memo to the run's
// bill, and the builder then works through this one context. The bill's line and the database must
// be set beforehand, since both are dereferenced here.
cte::builders::ContextoConstrucao contextoConstrucao(run::Execucao& execucao,
                                                     cte::builders::ComponenteCTe& valores,
                                                     std::vector<std::string>& memo) {
    run::ContextoExecucao& ctx = execucao.contexto;
    return {
        .linha = *execucao.conhecimento.linha,
        .banco = *execucao.bancoDados,
        .empresa = execucao.dadosEmpresa,
        .Operacao = ctx.Operacao ? run::textoCodigo(*ctx.Operacao) : ctx.OperacaoInformada,
        .NumeroCTe = ctx.NumeroCTe,
        .SerieCTe = ctx.SerieCTe,
        .BancoDados = ctx.BancoDados,
        .ExibirNomeFantasiaDacte = execucao.configuracao.ExibirNomeFantasiaDacte,
        .OBS_CPG = execucao.configuracao.OBS_CPG,
        .CnpjEmitenteCampoPlaca = {},
        .leiaute = execucao.configuracao.leiaute,
        .componente = valores,
        .envioEmLote = false,
        .CodigoNumerico = {},
        .NumeroLote = {},
        .conhecimentos = execucao.componente->componente.Conhecimentos,
        .UltimaMensagem = ctx.UltimaMensagem,
        .memo = memo,
        .ErrosCadastro = execucao.ErrosCadastro,
        .finalizarContingencia =
            [&execucao](cte::builders::ContextoConstrucao& construcao) {
                // Captures the run by reference, so the context must not be used once execucao is
                // gone.
                FinalizarContingenciaFSDA(execucao, construcao);
            },
    };
}

ResultadoConstrucao construirDocumento(run::Execucao& execucao, const std::string& codigoNumerico,
                                       const std::string& lote, bool envioEmLote,
                                       void (*construir)(cte::builders::ContextoConstrucao&)) {
    cte::sefaz::ConfiguracoesCTe& conf = execucao.componente->componente.Configuracoes;
    cte::builders::ComponenteCTe valores{.ambiente = conf.WebServices.Ambiente,
                                         .formaEmissao = conf.Geral.FormaEmissao,
                                         .numeroLote = {}};
    ResultadoConstrucao resultado;
    cte::builders::ContextoConstrucao construcao =
        contextoConstrucao(execucao, valores, resultado.memo);
    // contextoConstrucao leaves these three at neutral values; they have to be set before the
    // builder runs.
    construcao.envioEmLote = envioEmLote;
    construcao.CodigoNumerico = codigoNumerico;
    construcao.NumeroLote = lote;
    construir(construcao);
    // Reached when the builder returns normally; if it throws, the settings keep their former form
    // of emission.
    conf.Geral.FormaEmissao = valores.formaEmissao;
    resultado.numeroLote = valores.numeroLote;
    return resultado;
}

}  // namespace operations
