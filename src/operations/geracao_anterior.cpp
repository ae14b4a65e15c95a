// Hands a document of the previous program generation over to that program.
#include "operations/geracao_anterior.h"

#include "platform/paths.h"
#include "platform/process.h"
#include "platform/shutdown.h"

namespace operations {

void entregarGeracaoAnterior(const run::ContextoExecucao& ctx) {
    platform::startProgram(
        platform::resolvePath(ctx.Unidade + "/qv/CTe/VIVOd.exe").string(),
        {ctx.PastaEmpresa, ctx.Operacao ? run::textoCodigo(*ctx.Operacao) : ctx.OperacaoInformada,
         ctx.NumeroCTe, ctx.SerieCTe, ctx.CodigoUsuario},
        true);
    platform::EncerrarPrograma();
}

}  // namespace operations
