// Prepares the travel report of a bill of lading for the driver.
#include "dacte/relatorio_viagem.h"

#include "dacte/dacte_textos.h"
#include "dacte/modelos_dacte.h"
#include "report/report_layout.h"
#include "report/template_loader.h"

namespace dacte {

namespace {

constexpr int kTrechos = 7;
constexpr const char* kDataEmBranco = "___/___/___";

}  // namespace

report::PreparedReport prepararRelatorioViagem(const RelatorioViagem& v, platform::TDateTime hoje) {
    report::DataSources dados;
    for (const auto& [nome, valor] :
         {std::pair<const char*, const std::string&>{"empresa", v.empresa},
          {"numeroRelatorio", v.numeroRelatorio},
          {"placa", v.placa},
          {"motorista", v.motorista}}) {
        dados.setVariable(nome, valor);
    }
    dados.setVariable("Date", platform::dateToStr(hoje));
    report::Dataset& trechos = dados.add(report::Dataset(
        "Trechos", {"NomeOrigem", "CidadeOrigem", "NomeDestino", "CidadeDestino", "Produto", "Peso",
                    "Frete", "FreteTotal", "DataInicial", "DataFinal"}));
    for (int trecho = 0; trecho < kTrechos; ++trecho) {
        const std::size_t i = trechos.appendRow();
        trechos.set(i, "DataFinal", std::string(kDataEmBranco));
        if (trecho > 0) {
            trechos.set(i, "DataInicial", std::string(kDataEmBranco));
            continue;
        }
        trechos.set(i, "NomeOrigem", v.nomeOrigem);
        trechos.set(i, "CidadeOrigem", v.cidadeOrigem);
        trechos.set(i, "NomeDestino", v.nomeDestino);
        trechos.set(i, "CidadeDestino", v.cidadeDestino);
        trechos.set(i, "Produto", v.produto);
        trechos.set(i, "Peso", v.peso);
        trechos.set(i, "Frete", formatarValor(v.frete));
        trechos.set(i, "FreteTotal", formatarValor(v.freteTotal));
        trechos.set(i, "DataInicial", platform::dateToStr(hoje));
    }
    return report::prepareReport(
        report::loadTemplate(modeloInterno("RelatorioViagem.fr3"), "RELATÓRIO DE VIAGEM"), dados);
}

}  // namespace dacte
