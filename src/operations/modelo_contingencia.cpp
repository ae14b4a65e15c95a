// Chooses the DACTE template for a reprint by the bill's emission type.
#include "operations/modelo_contingencia.h"

#include "platform/paths.h"
#include "platform/shutdown.h"
#include "run/conf_componente_cte.h"

namespace operations {

void escolherModeloContingencia(run::Execucao& execucao, std::string_view nome, int tipoEmissao) {
    run::ComponenteExecucao& componente = *execucao.componente;
    const std::string pasta = execucao.contexto.PastaPrograma + "Report/";
    const std::string arquivo = pasta + std::string(nome);
    const bool existe = platform::fileExists(arquivo);
    const std::string aviso =
        "Arquivo '" + std::string(nome) + "' não encontrado no diretório: " + pasta;
    if (tipoEmissao == 5) {
        if (!existe) {
            execucao.ui.espera.fechar();
            execucao.ui.mensagens.Mensagem(run::kTituloCTe, aviso + " ! ", ui::Botoes::Ok);
            platform::EncerrarPrograma();
        }
        componente.dacte.Modelo = arquivo;
        return;
    }
    // The component's set-up, which would name the run's template, does not run for the
    // operations that print from stored XML: they start from the default one.
    if (componente.dacte.Modelo.empty()) {
        componente.dacte.Modelo = pasta + "DACTE_3_02.fr3";
    }
    if ((tipoEmissao == 1 || tipoEmissao == 7 || tipoEmissao == 8) && !existe &&
        !componente.avisoModeloContingencia) {
        execucao.ui.mensagens.Mensagem(run::kTituloCTe, aviso + " !", ui::Botoes::Ok);
        componente.avisoModeloContingencia = true;
    }
}

}  // namespace operations
