// The preview where there is no window: a PDF in the company folder, its path told.
#include "dacte/visualizador_pdf.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include <fmt/format.h>

#include "platform/paths.h"
#include "platform/system_error.h"
#include "report/pdf_export.h"
#include "report/report_error.h"

namespace dacte {

namespace {

// Previews are for looking at once: only the latest few stay in the folder.
constexpr std::size_t kVisualizacoesGuardadas = 10;

void apagarVisualizacoesAntigas(const std::filesystem::path& pasta) {
    std::vector<std::filesystem::directory_entry> arquivos;
    std::error_code erro;
    for (const auto& entrada : std::filesystem::directory_iterator(pasta, erro)) {
        const std::string nome = entrada.path().filename().string();
        if (nome.starts_with("visualizacao-") && nome.ends_with(".pdf")) {
            arquivos.push_back(entrada);
        }
    }
    if (arquivos.size() <= kVisualizacoesGuardadas) {
        return;
    }
    std::sort(arquivos.begin(), arquivos.end(), [](const auto& a, const auto& b) {
        std::error_code ignorado;
        return a.last_write_time(ignorado) > b.last_write_time(ignorado);
    });
    for (std::size_t i = kVisualizacoesGuardadas; i < arquivos.size(); ++i) {
        std::filesystem::remove(arquivos[i].path(), erro);
    }
}

}  // namespace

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
    apagarVisualizacoesAntigas(std::filesystem::path(modelo).parent_path());
    mensagens_.informacao(fmt::format("{} gravado em {}", titulo, modelo));
}

}  // namespace dacte
