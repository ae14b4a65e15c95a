// The report templates the program carries, written to the Report folder when missing.
#include "dacte/modelos_dacte.h"

#include "platform/paths.h"
#include "report/atomic_file.h"
#include "report/report_error.h"

namespace dacte {

std::string_view modeloInterno(std::string_view nome) {
    for (const ModeloEmbutido& modelo : modelosInternos()) {
        if (modelo.nome == nome) {
            return modelo.texto;
        }
    }
    throw report::ReportError("O programa não leva o modelo de impressão " + std::string(nome) +
                              ".");
}

std::vector<std::string> salvarModelosDACTE(const std::string& pastaReport) {
    std::string pasta = platform::normalizePath(pastaReport);
    if (!pasta.ends_with('/')) {
        pasta += '/';
    }
    std::vector<std::string> gravados;
    for (const ModeloEmbutido& modelo : modelosDACTE()) {
        const std::string caminho = pasta + std::string(modelo.nome);
        if (platform::fileExists(caminho)) {
            continue;
        }
        platform::createFolders(pasta);
        report::writeFileAtomically(platform::resolvePath(caminho).string(), modelo.texto);
        gravados.emplace_back(modelo.nome);
    }
    return gravados;
}

}  // namespace dacte
