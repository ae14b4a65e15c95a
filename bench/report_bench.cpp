// Exporting a one-page report to PDF, against the 4 seconds after which the program warns
// the clerk that the export is slow. Prints the median and its ratio to those 4 seconds.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <fmt/format.h>

#include "median_reporter.h"
#include "report/data_sources.h"
#include "report/pdf_export.h"
#include "report/report_layout.h"
#include "report/template_loader.h"

namespace {

constexpr double kWarningSeconds = 4.0;

report::DataSources sampleData() {
    using report::Dataset;
    report::DataSources data;
    Dataset& emitente = data.add(Dataset("Emitente", {"XNome"}));
    emitente.set(emitente.appendRow(), "XNome", std::string("TRANSPORTES EXEMPLO LTDA"));
    Dataset& identificacao = data.add(Dataset("Identificacao", {"Id", "Chave"}));
    identificacao.appendRow();
    identificacao.set(0, "Id", std::string("35261212345678000190570010000012341000012345"));
    identificacao.set(0, "Chave",
                      std::string("3526 1212 3456 7800 0190 5700 1000 0012 3410 "
                                  "0001 2345"));
    Dataset& parametros = data.add(Dataset("Parametros", {"Logo", "MostrarFisco", "Mensagem0"}));
    parametros.appendRow();
    parametros.set(0, "MostrarFisco", std::string("1"));
    parametros.set(0, "Mensagem0", std::string("CT-e sem Valor Fiscal - HOMOLOGAÇÃO"));
    Dataset& informacoes = data.add(Dataset("Informacoes", {"OBS"}));
    informacoes.set(informacoes.appendRow(), "OBS",
                    std::string("Entrega agendada; conferir lacres na chegada."));
    Dataset& notas = data.add(Dataset("Notas", {"Emitente", "Numero", "Valor"}));
    for (int i = 1; i <= 20; ++i) {
        const std::size_t row = notas.appendRow();
        notas.set(row, "Emitente", std::string(i <= 10 ? "A" : "B"));
        notas.set(row, "Numero", static_cast<double>(i));
        notas.set(row, "Valor", 123.45 * i);
    }
    data.setVariable("Impressao", report::DateValue{46000.5});
    data.setVariable("Usuario", std::string("MARIA"));
    return data;
}

void exportOnePagePdf(benchmark::State& state) {
    const std::string templatePath =
        std::string(QV_SOURCE_DIR) + "/tests/report/fixtures/amostra.fr3";
    const std::string output =
        (std::filesystem::temp_directory_path() / fmt::format("qvcte-bench-{}-cte.pdf", ::getpid()))
            .string();
    const report::DataSources data = sampleData();
    for (auto _ : state) {
        // What a print does each time: load the template, lay it out, write the PDF.
        const report::Template layout = report::loadTemplate(templatePath, "DACTE");
        report::exportPdf(report::prepareReport(layout, data), output,
                          {"Conhecimento de Transporte Eletrônico", {}, {}, {}, {}});
    }
    std::filesystem::remove(output);
}
BENCHMARK(exportOnePagePdf)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    auto medians = runBenchmarks(argc, argv);  // a benchmark filtered out reads as 0
    const double median = medians["exportOnePagePdf"];
    if (median > 0) {
        fmt::print(
            "one-page PDF export: median {:.1f} ms; ratio to the {:.0f} s warning: "
            "1/{:.0f} ({:.4f})\n",
            median * 1000, kWarningSeconds, kWarningSeconds / median, median / kWarningSeconds);
    }
    return 0;
}
