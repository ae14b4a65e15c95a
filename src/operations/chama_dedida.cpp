// Starts the installation's mailer (DEDida) unless the company's mailer already runs.
#include "operations/chama_dedida.h"

#include <filesystem>
#include <stdexcept>
#include <string>

#include "mail/trava_dedida.h"
#include "platform/detached_process.h"
#include "platform/paths.h"

namespace operations {

bool chamaDEDIDA(const run::ContextoExecucao& ctx, ui::MessageWindow& mensagens) {
    try {
        if (mail::TravaDEDida::emExecucao(ctx.caminhoEmpresa(""))) {
            return true;
        }
        // Always a path, never a bare name: PATH must not choose the program. The ERP root's
        // mailer first; a packaged program whose companies live elsewhere (QVCTE_UNIDADE) has
        // its own beside its QV/CTE folder.
        std::filesystem::path programa = platform::resolvePath(ctx.caminhoRaiz(kProgramaEmail));
        const std::filesystem::path daInstalacao = platform::resolvePath(
            std::filesystem::path(ctx.PastaPrograma + "../" + std::string(kProgramaEmail))
                .lexically_normal()
                .string());
        if (!std::filesystem::exists(programa) && std::filesystem::exists(daInstalacao)) {
            programa = daInstalacao;
        }
        platform::startDetached(std::filesystem::absolute(programa).string(),
                                {ctx.PastaEmpresa, ctx.NomeBaseFDB, "--unidade", ctx.Unidade});
    } catch (const std::runtime_error& falha) {
        mensagens.erro(falha.what());
        return false;
    }
    return true;
}

}  // namespace operations
