// Runs the e-mail resend with what the run knows: its tables, its bill, its mailer.
#include "operations/reenvio_email_execucao.h"

#include "operations/chama_dedida.h"
#include "operations/reenvio_email.h"
#include "run/aviso_certificado.h"

namespace operations {

// Connects the run to EnviarEmailCTe: after the certificate warning it gathers the run's database,
// bill and windows into one context. UltimaMensagem is passed by reference, so the message ends up
// in the run itself. The database must already be open, since bancoDados is dereferenced here.
void operacaoReenvioEmail(run::Execucao& execucao) {
    run::AvisoVencimentoCertificado(execucao);
    run::ContextoExecucao& ctx = execucao.contexto;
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
                // execucao is captured by reference and outlives reenvio, which ends with this
                // call.
                execucao.guardarMensagemResultado(titulo, texto);
            },
        .iniciarDEDida =
            [&execucao] { return chamaDEDIDA(execucao.contexto, execucao.ui.mensagens); }};
    EnviarEmailCTe(reenvio);
}

}  // namespace operations
