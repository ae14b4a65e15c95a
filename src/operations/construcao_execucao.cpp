#include "operations/construcao_execucao.h"

#include "app/conf_componente_cte.h"
#include "operations/finalizacao_contingencia.h"

namespace operations {

cte::build::ContextoConstrucao contextoConstrucao(app::Execucao& execucao,
                                                  cte::build::ComponenteCTe& valores,
                                                  std::vector<std::string>& memo) {
    app::ContextoExecucao& ctx = execucao.contexto;
    return {
        .linha = *execucao.conhecimento.linha,
        .banco = *execucao.bancoDados,
        .empresa = execucao.dadosEmpresa,
        .Operacao = ctx.Operacao,
        .NumeroCTe = ctx.NumeroCTe,
        .SerieCTe = ctx.SerieCTe,
        .BancoDados = ctx.BancoDados,
        .ExibirNomeFantasiaDacte = execucao.configuracao.ExibirNomeFantasiaDacte,
        .OBS_CPG = execucao.configuracao.OBS_CPG,
        .CnpjEmitenteCampoPlaca = {},
        .componente = valores,
        .envioEmLote = false,
        .CodigoNumerico = {},
        .NumeroLote = {},
        .conhecimentos = execucao.componente->componente.Conhecimentos,
        .UltimaMensagem = ctx.UltimaMensagem,
        .memo = memo,
        .ErrosCadastro = execucao.ErrosCadastro,
        .finalizarContingencia =
            [&execucao](cte::build::ContextoConstrucao& construcao) {
                FinalizarContingenciaFSDA(execucao, construcao);
            },
    };
}

}  // namespace operations
