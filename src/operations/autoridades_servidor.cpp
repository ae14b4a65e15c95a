// Trusts the installation's own server authorities when their PEM bundle is present.
#include "operations/autoridades_servidor.h"

#include "platform/paths.h"

namespace operations {

void confiarAutoridadesDaInstalacao(cte::sefaz::ConfiguracoesCTe& configuracoes,
                                    std::string_view pastaPrograma) {
    const std::string arquivo =
        platform::normalizePath(std::string(pastaPrograma) + std::string(kArquivoAutoridades));
    if (platform::fileExists(arquivo)) {
        configuracoes.WebServices.ArquivoCAs = platform::resolvePath(arquivo).string();
    }
}

}  // namespace operations
