// Prints the message memo under "Erro CTe" with the date: the error report.
#include "dacte/relatorio_mensagem_retorno.h"

#include "dacte/modelos_dacte.h"
#include "report/report_layout.h"
#include "report/template_loader.h"

namespace dacte {

report::PreparedReport prepararRelatorioErro(const std::string& texto, platform::TDateTime agora) {
    report::DataSources dados;
    dados.setVariable("texto", texto);
    dados.setVariable("DataImpressao", report::DateValue{agora});
    return report::prepareReport(report::loadTemplate(modeloInterno("MensagemRetorno.fr3"), "ERRO"),
                                 dados);
}

}  // namespace dacte
