// Previews one of the program's own reports where the DACTE's preview goes.
#include "operations/visualizacao_relatorio.h"

#include "dacte/visualizador_pdf.h"

namespace operations {

void visualizarRelatorio(run::Execucao& execucao, const report::PreparedReport& relatorio,
                         const std::string& titulo) {
    if (execucao.visualizador != nullptr) {
        execucao.visualizador->mostrar(relatorio, titulo);
        return;
    }
    dacte::VisualizadorPDF visualizador(execucao.contexto.caminhoEmpresa("CTe/Visualizar/"),
                                        execucao.ui.mensagens);
    visualizador.mostrar(relatorio, titulo);
}

}  // namespace operations
