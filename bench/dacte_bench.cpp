// DACTE PDF export, one and a lot of 50, against the program's 4-second warning.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <fmt/format.h>

#include "../tests/support/cte_exemplos.h"
#include "dacte/dacte_fr.h"
#include "dacte/exportar_dacte.h"
#include "dacte/modelos_dacte.h"
#include "median_reporter.h"
#include "ui/port/message_window.h"

namespace {

constexpr double kWarningSeconds = 4.0;
constexpr int kLot = 50;

// The Report folder of an installation, with the carried templates written as start-up does.
class Installation {
  public:
    Installation()
        : folder_(std::filesystem::temp_directory_path() /
                  fmt::format("qvcte-dacte-bench-{}", ::getpid())) {
        dacte::salvarModelosDACTE((folder_ / "Report").string());
    }
    ~Installation() { std::filesystem::remove_all(folder_); }
    std::string report(const char* name) const { return (folder_ / "Report" / name).string(); }
    std::string pdf() const { return (folder_ / "pdf").string(); }

  private:
    std::filesystem::path folder_;
};

class NoMessages final : public ui::MessageWindow {
  public:
    bool Mensagem(std::string_view, std::string_view, ui::Botoes) override { return true; }
    void informacao(std::string_view) override {}
    void erro(std::string_view) override {}
};

void configure(dacte::CTeDACTEFR& renderer, const Installation& installation) {
    renderer.FastFile = installation.report("DACTE_3_02.fr3");
    renderer.PathPDF = installation.pdf();
    renderer.Sistema = "QV Sistemas";
    renderer.Usuario = "OPERADOR";
}

// One export as a send does it: load the template, fill the datasets, lay out, write the PDF.
void exportOneDacte(benchmark::State& state) {
    const Installation installation;
    const platform::SystemClock clock;
    dacte::CTeDACTEFR renderer(clock);
    configure(renderer, installation);
    const cte::model::CTe cte = cte_exemplos::cteRodoviarioProcessado();
    for (auto _ : state) {
        renderer.ImprimirDACTEPDF(&cte);
    }
}
BENCHMARK(exportOneDacte)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

// A lot: ExportarDactePDF over a component list of 50 documents.
void exportLotOfDactes(benchmark::State& state) {
    const Installation installation;
    const platform::SystemClock clock;
    cte::model::Conhecimentos list;
    for (int i = 0; i < kLot; ++i) {
        list.Add().CTe = cte_exemplos::cteRodoviarioProcessado();
        list[static_cast<std::size_t>(i)].CTe.ide.nCT = 101 + i;
        list[static_cast<std::size_t>(i)].CTe.infCTe.Id.clear();  // each gets its own key
    }
    dacte::CTeDACTEFR renderer(clock);
    configure(renderer, installation);
    renderer.ComponenteCTe = &list;
    NoMessages messages;
    for (auto _ : state) {
        dacte::ExportarDactePDF(renderer, clock, messages);
    }
}
BENCHMARK(exportLotOfDactes)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->Iterations(1)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    auto medians = runBenchmarks(argc, argv);  // a benchmark filtered out reads as 0
    const double one = medians["exportOneDacte"];
    const double lot = medians["exportLotOfDactes"];
    if (one > 0) {
        fmt::print(
            "DACTE PDF export: median {:.1f} ms; ratio to the {:.0f} s warning: 1/{:.0f} "
            "({:.4f}; target at most 1/40)\n",
            one * 1000, kWarningSeconds, kWarningSeconds / one, one / kWarningSeconds);
    }
    if (one > 0 && lot > 0) {
        fmt::print(
            "lot of {} exports: median {:.0f} ms = {:.1f} x one export (target at most "
            "{})\n",
            kLot, lot * 1000, lot / one, kLot);
    }
    return 0;
}
