// Runs the e-mail resend with what the run knows: its tables, its bill, its component.
#include "operations/reenvio_email_execucao.h"

#include "cte/xml/carregar_conhecimentos.h"
#include "operations/reenvio_email.h"
#include "platform/paths.h"
#include "run/aviso_certificado.h"
#include "run/conf_componente_cte.h"

namespace operations {

void operacaoReenvioEmail(run::Execucao& execucao) {
    run::AvisoVencimentoCertificado(execucao);
    run::ContextoExecucao& ctx = execucao.contexto;
    // The number, series and folder are copies, but UltimaMensagem is bound to the run's own
    // string, so what the resend writes there is seen by the run. The lambdas capture execucao by
    // reference, which holds because the context is used within this call. The database must
    // already be open, as bancoDados is dereferenced without a test.
    ContextoReenvioEmail reenvio{
        .banco = *execucao.bancoDados,
        .tipo = ctx.BancoDados,
        .NumeroCTe = ctx.NumeroCTe,
        .SerieCTe = ctx.SerieCTe,
        .CaminhoEmpresa = ctx.CaminhoEmpresa,
        .ui = execucao.ui,
        .UltimaMensagem = ctx.UltimaMensagem,
        .guardarMensagemResultado =
            [&execucao](std::string_view titulo, std::string_view texto) {
                execucao.guardarMensagemResultado(titulo, texto);
            },
        .prepararDocumento =
            [&execucao](const std::string& arquivo, bool) {
                // Without a component nothing is loaded and no error is raised, so the resend
                // carries on.
                if (execucao.componente != nullptr) {
                    auto& lista = execucao.componente->componente.Conhecimentos;
                    // This runs once per accepted address, so the list is emptied before the same
                    // file is loaded for a second one.
                    lista.Clear();
                    cte::xml::LoadFromFile(lista, platform::resolvePath(arquivo));
                }
            }};
    EnviarEmailCTe(reenvio);
}

}  // namespace operations
