// Saves a text the run keeps (raw answers, event results) as a whole UTF-8 file.
#include "operations/arquivo_texto.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include <fmt/format.h>

#include "operations/texto_campo.h"
#include "platform/paths.h"
#include "platform/system_error.h"
#include "report/atomic_file.h"

namespace operations {

void GravarArquivoTexto(std::string_view texto, std::string_view caminho) {
    if (trim(texto).empty()) {
        return;
    }
    const std::filesystem::path arquivo = platform::resolvePath(caminho);
    const std::filesystem::path pasta = arquivo.parent_path();
    std::error_code erro;
    if (!pasta.empty() && !std::filesystem::is_directory(pasta, erro)) {
        std::filesystem::create_directory(pasta, erro);
        if (erro) {
            throw std::runtime_error(fmt::format("Não foi possível criar a pasta {}: {}",
                                                 pasta.string(),
                                                 platform::descricaoErro(erro.value())));
        }
    }
    std::string conteudo = "\xEF\xBB\xBF";
    conteudo += texto;
    // Its failure (a report::ReportError, a std::runtime_error) names the file.
    report::writeFileAtomically(arquivo.string(), conteudo);
}

}  // namespace operations
