#pragma once

#include <string>

#include "dacte/dacte_fr.h"
#include "dacte/visualizador_pdf.h"
#include "run/execucao.h"

namespace operations {

// The DACTE renderer as the component's set-up describes it (template, logo, copies, PDF
// folder), over the component's document list. Where there is no window the preview is a PDF
// in the company's "CTe/Visualizar/" folder, its path told to the user.
class ImpressaoDACTE {
  public:
    explicit ImpressaoDACTE(run::Execucao& execucao);

    // The preview of the document (print copy).
    void imprimir(const cte::model::CTe& documento);
    // Every document of the list in one preview.
    void imprimirTodos();
    // The PDF of every document of the list into the PDF folder; warns when it was slow.
    void exportarPDF();

    const std::vector<std::string>& arquivosPDF() const { return dacte_.arquivosGerados(); }

  private:
    run::Execucao& execucao_;
    dacte::VisualizadorPDF visualizador_;
    dacte::CTeDACTEFR dacte_;
};

}  // namespace operations
