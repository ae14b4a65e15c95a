// 10,000 appends to SICTEREG with its index tag kept, against the same appends to the table
// without an index. Target: at most 5 times the time.

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <unistd.h>

#include <filesystem>

#include "db/dbf/dbf_backend_table.h"
#include "db/dbf/table.h"
#include "db/tables.h"
#include "median_reporter.h"

namespace {

namespace fs = std::filesystem;
using namespace db::dbf;

constexpr int kAppends = 10000;

std::vector<FieldDescriptor> camposSictereg() {
    std::vector<FieldDescriptor> campos;
    for (const db::CampoHost& campo : db::tabelaHost("SICTEREG").campos) {
        FieldDescriptor f;
        f.name = std::string(campo.nomeNoDbf());
        switch (campo.tipo) {
            case db::TipoCampo::Data:
                f.type = FieldType::Date;
                f.length = 8;
                break;
            case db::TipoCampo::Numerico:
                f.type = FieldType::Numeric;
                f.length = static_cast<std::uint16_t>(campo.largura);
                f.decimals = static_cast<std::uint8_t>(campo.decimais);
                break;
            default:
                f.type = FieldType::Character;
                f.length = static_cast<std::uint16_t>(campo.largura);
        }
        campos.push_back(f);
    }
    return campos;
}

void appendRegistrations(benchmark::State& state, bool indexed) {
    const fs::path pasta = fs::temp_directory_path() / fmt::format("qvcte-bench-{}", ::getpid());
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(pasta);
        fs::create_directories(pasta);
        const fs::path caminho = pasta / "SICTEREG.DBF";
        Table::create(caminho, camposSictereg(), TableFormat::FoxPro2,
                      platform::CodePage::Windows1252);
        if (indexed) {
            createStructuralIndex(caminho,
                                  {{"SIREGCTE", "CODIGO_CTE+SERIE_CTE", "", false, false}});
        }
        IndexedTable tabela = IndexedTable::open(caminho);
        state.ResumeTiming();
        for (int i = 0; i < kAppends; ++i) {
            // Numbers arrive out of order across series, as several clerks issue at once.
            const int numero = (i * 7919) % kAppends + 1;
            RecordEditor registro = tabela.table().append();
            registro.setInteger("NO_REG", i + 1);
            registro.setText("CODIGO_CTE", fmt::format("{:09}", numero));
            registro.setText("SERIE_CTE", fmt::format("{:03}", i % 3 + 1));
            registro.setText("CHAVE", fmt::format("{:044}", numero));
            registro.setText("USUARIO", "BENCH");
            registro.post();
        }
    }
    fs::remove_all(pasta);
}

void appendWithIndex(benchmark::State& state) {
    appendRegistrations(state, true);
}
void appendWithoutIndex(benchmark::State& state) {
    appendRegistrations(state, false);
}

BENCHMARK(appendWithoutIndex)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseRealTime();
BENCHMARK(appendWithIndex)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    auto medians = runBenchmarks(argc, argv);  // a benchmark filtered out reads as 0
    const double com = medians["appendWithIndex"];
    const double sem = medians["appendWithoutIndex"];
    if (sem > 0) {
        fmt::print(
            "{} appends to SICTEREG: with its CDX {:.3f} s, without {:.3f} s; ratio {:.2f} "
            "(target at most 5)\n",
            kAppends, com, sem, com / sem);
    }
}
