// Prints or exports the DACTE of the component's documents as the run configured it.
#include "operations/impressao_dacte.h"

#include "dacte/exportar_dacte.h"
#include "run/conf_componente_cte.h"

namespace operations {

ImpressaoDACTE::ImpressaoDACTE(run::Execucao& execucao)
    : execucao_(execucao),
      visualizador_(execucao.contexto.caminhoEmpresa("CTe/Visualizar/"), execucao.ui.mensagens),
      dacte_(*execucao.logEventos.relogio(),
             execucao.visualizador != nullptr ? execucao.visualizador : &visualizador_) {
    run::ComponenteExecucao& componente = *execucao.componente;
    const run::ConfiguracaoDACTE& configuracao = componente.dacte;
    dacte_.ComponenteCTe = &componente.componente.Conhecimentos;
    dacte_.FastFile = configuracao.Modelo;
    dacte_.Logo = configuracao.Logo;
    dacte_.Sistema = configuracao.Sistema;
    dacte_.Usuario = configuracao.Usuario;
    dacte_.PathPDF = configuracao.PastaPDF;
    dacte_.NumCopias = configuracao.NumCopias;
    dacte_.Tipo = configuracao.Retrato ? dacte::TipoDACTE::Retrato : dacte::TipoDACTE::Paisagem;
    dacte_.PastaPrograma = execucao.contexto.PastaPrograma;
    dacte_.MostrarPreview = true;
    // The preview and the PDF of a send show the same document, unchanged in between.
    dacte_.ReaproveitarPaginas = true;
}

void ImpressaoDACTE::imprimir(const cte::model::CTe& documento) {
    dacte_.ImprimirDACTE(&documento);
}

void ImpressaoDACTE::imprimirTodos() {
    dacte_.ImprimirDACTE();
}

void ImpressaoDACTE::exportarPDF() {
    dacte::ExportarDactePDF(dacte_, *execucao_.logEventos.relogio(), execucao_.ui.mensagens);
}

}  // namespace operations
