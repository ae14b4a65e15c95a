/*
 * Fills the internal MensagemRetorno.fr3 template with a message and the print date and returns
 * the prepared report.
 */
#include "output/relatorio_erro.h"

#include "output/modelos_dacte.h"
#include "output/report_layout.h"
#include "output/template_loader.h"

namespace dacte {

report::PreparedReport prepararRelatorioErro(const std::string& texto, platform::TDateTime agora) {
    report::DataSources dados;
    // The template finds these values by name, so both names must match it.
    dados.setVariable("texto", texto);
    dados.setVariable("DataImpressao", report::DateValue{agora});
    return report::prepareReport(report::loadTemplate(modeloInterno("MensagemRetorno.fr3"), "ERRO"),
                                 dados);
}

}  // namespace dacte
