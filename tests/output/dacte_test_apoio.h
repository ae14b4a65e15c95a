#pragma once

// Renders DACTEs of the example documents with the templates the program carries, so the
// tests read them back as a user would: the PDF's text, its fields and a page image.

#include <filesystem>
#include <functional>
#include <string>

#include "cte/model/cte.h"
#include "output/dacte_fr.h"
#include "output/modelos_dacte.h"
#include "output/page_image.h"
#include "output/pdf_export.h"
#include "output/pdf_oracle.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"

namespace dacte_teste {

inline std::string modeloEmbutido(std::string_view nome) {
    for (const dacte::ModeloEmbutido& modelo : dacte::modelosDACTE()) {
        if (modelo.nome == nome) {
            return std::string(modelo.texto);
        }
    }
    return {};
}

// Page images a person can look at: <build>/tests/artefatos/dacte/.
inline std::filesystem::path pastaArtefatos() {
    const std::filesystem::path pasta =
        std::filesystem::path(QV_BINARY_DIR) / "tests" / "artefatos" / "dacte";
    std::filesystem::create_directories(pasta);
    return pasta;
}

struct Impressao {
    report::PreparedReport paginas;
    std::string pdf;    // path of the written PDF
    std::string texto;  // pdftotext -raw: each text object whole, in the order it was drawn
};

// Renders one document with the named carried template into `pasta`.
inline Impressao imprimir(const cte::model::CTe& cte, std::string_view modelo,
                          const testing_support::PastaTemporaria& pasta,
                          const std::function<void(dacte::CTeDACTEFR&)>& ajustar = {}) {
    static const testing_support::RelogioManual relogio(
        platform::encodeDateTime({2026, 12, 14, 10, 20, 30}));
    dacte::CTeDACTEFR renderizador(relogio);
    renderizador.FastFile = (pasta.caminho() / std::string(modelo)).string();
    if (!std::filesystem::exists(renderizador.FastFile)) {
        testing_support::gravarArquivo(renderizador.FastFile, modeloEmbutido(modelo));
    }
    renderizador.Usuario = "OPERADOR";
    renderizador.Sistema = "QV Sistemas";
    if (ajustar) {
        ajustar(renderizador);
    }
    Impressao impressao;
    impressao.paginas = renderizador.GetPreparedReport(&cte);
    impressao.pdf = (pasta.caminho() / "dacte.pdf").string();
    report::exportPdf(impressao.paginas, impressao.pdf, {"t", "t", "t", "t", "t"});
    impressao.texto = report_oracle::run("/usr/bin/pdftotext", {"-raw", impressao.pdf, "-"});
    return impressao;
}

// Text without the runs of blanks the layout puts between columns.
inline std::string semEspacos(const std::string& texto) {
    std::string resultado;
    for (char c : texto) {
        if (c != ' ' && c != '\n' && c != '\f') {
            resultado += c;
        }
    }
    return resultado;
}

}  // namespace dacte_teste
