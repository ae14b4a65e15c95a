#pragma once

#include <string>

#include "dacte/dacte_fr.h"
#include "dacte/visualizador_pdf.h"
#include "run/execucao.h"

namespace operations {

// The DACTE renderer as the component's set-up describes it (template, logo, copies, PDF
// folder), over the component's document list as each document's XML holds it, so that a
// reprint from the stored XML prints the same. The DACTE goes to the CUPS printer (the default
// one) with the configured copies; when printing fails the user is told why and the pages are
// kept as a PDF in the company's "CTe/Visualizar/" folder, its path told too.
class ImpressaoDACTE {
  public:
    explicit ImpressaoDACTE(run::Execucao& execucao);

    // The document printed.
    void imprimir(const cte::model::CTe& documento);
    // Every document of the list in one job.
    void imprimirTodos();
    // The PDF of every document of the list into the PDF folder; warns when it was slow.
    void exportarPDF();

    const std::vector<std::string>& arquivosPDF() const { return dacte_.arquivosGerados(); }

  private:
    void imprimirOuVisualizar(const cte::model::CTe* documento);

    run::Execucao& execucao_;
    cte::model::Conhecimentos documentos_;
    dacte::VisualizadorPDF visualizador_;
    dacte::CTeDACTEFR dacte_;
};

}  // namespace operations
