// The preview where there is no window: a PDF in the company folder, its path told.
#include "dacte/visualizador_pdf.h"

#include <unistd.h>

#include <fmt/format.h>

#include "platform/paths.h"
#include "platform/system_error.h"
#include "report/pdf_export.h"
#include "report/report_error.h"

namespace dacte {

void VisualizadorPDF::mostrar(const report::PreparedReport& relatorio, const std::string& titulo) {
    platform::createFolders(pasta_);
    // A fresh name each time, so two previews never overwrite each other.
    std::string modelo = platform::resolvePath(pasta_ + "/visualizacao-XXXXXX.pdf").string();
    const int arquivo = ::mkstemps(modelo.data(), 4);
    if (arquivo < 0) {
        throw report::ReportError(fmt::format("Não foi possível criar a visualização em {}: {}.",
                                              pasta_, platform::descricaoErro(errno)));
    }
    ::close(arquivo);
    report::exportPdf(relatorio, modelo, {titulo, titulo, titulo, titulo, titulo});
    ultimoArquivo_ = modelo;
    mensagens_.informacao(fmt::format("{} gravado em {}", titulo, modelo));
}

}  // namespace dacte
