// Prints or exports the DACTE of the component's documents as the run configured it.
#include "operations/impressao_dacte.h"

#include <fmt/format.h>

#include "dacte/dacte_dados.h"
#include "dacte/documento_impresso.h"
#include "dacte/exportar_dacte.h"
#include "report/report_error.h"
#include "run/conf_componente_cte.h"

namespace operations {

ImpressaoDACTE::ImpressaoDACTE(run::Execucao& execucao)
    : execucao_(execucao),
      visualizador_(execucao.contexto.caminhoEmpresa("CTe/Visualizar/"), execucao.ui.mensagens),
      dacte_(*execucao.logEventos.relogio(),
             execucao.visualizador != nullptr ? execucao.visualizador : &visualizador_) {
    run::ComponenteExecucao& componente = *execucao.componente;
    const run::ConfiguracaoDACTE& configuracao = componente.dacte;
    documentos_ = dacte::documentosDoXml(componente.componente.Conhecimentos);
    dacte_.ComponenteCTe = &documentos_;
    dacte_.FastFile = configuracao.Modelo;
    dacte_.Logo = configuracao.Logo;
    if (const auto aviso = dacte::avisoLogo(configuracao.Logo)) {
        execucao.ui.mensagens.informacao(*aviso);
        dacte_.Logo.clear();
    }
    dacte_.Sistema = configuracao.Sistema;
    dacte_.Usuario = configuracao.Usuario;
    dacte_.PathPDF = configuracao.PastaPDF;
    dacte_.NumCopias = configuracao.NumCopias;
    dacte_.Tipo = configuracao.Retrato ? dacte::TipoDACTE::Retrato : dacte::TipoDACTE::Paisagem;
    dacte_.PastaPrograma = execucao.contexto.PastaPrograma;
    // The desktop's preview window when there is one (its print button prints); without one the
    // DACTE goes to the printer, and to the PDF preview only when printing fails.
    dacte_.MostrarPreview = execucao.visualizador != nullptr;
    // The preview and the PDF of a send show the same document, unchanged in between.
    dacte_.ReaproveitarPaginas = true;
}

// A printer that fails is told to the user and the pages are kept as the preview PDF, so the
// run goes on (PDF, mail) and nothing printed is lost.
void ImpressaoDACTE::imprimirOuVisualizar(const cte::model::CTe* documento) {
    const report::PreparedReport paginas = dacte_.GetPreparedReport(documento);
    for (const std::string& aviso : dacte_.avisos()) {
        execucao_.ui.mensagens.informacao(aviso);
    }
    try {
        dacte_.ImprimirPaginas(paginas);
    } catch (const report::ReportError& falha) {
        execucao_.ui.mensagens.erro(
            fmt::format("Não foi possível imprimir o DACTE: {}", falha.what()));
        visualizador_.mostrar(paginas, "Conhecimento de Transporte Eletrônico");
    }
}

void ImpressaoDACTE::imprimir(const cte::model::CTe& documento) {
    const cte::model::Conhecimentos& lista = execucao_.componente->componente.Conhecimentos;
    for (std::size_t i = 0; i < lista.Count(); ++i) {
        if (&lista[i].CTe == &documento) {
            imprimirOuVisualizar(&documentos_[i].CTe);
            return;
        }
    }
    imprimirOuVisualizar(&documento);
}

void ImpressaoDACTE::imprimirTodos() {
    imprimirOuVisualizar(nullptr);
}

void ImpressaoDACTE::exportarPDF() {
    dacte::ExportarDactePDF(dacte_, *execucao_.logEventos.relogio(), execucao_.ui.mensagens);
}

}  // namespace operations
