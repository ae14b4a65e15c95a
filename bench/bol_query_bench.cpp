// The bill-of-lading query that start-up runs (SICRTC joined 13 ways, every column the builders
// read) for one number and series on a company with many bills: through our DBF tables and their
// CDX tags, against the same rows in native SQLite tables with the same indexes (target: at most 3
// times), and against the same query on the DBF tables forced to full scans (target: at least 100
// times faster).
//
// The company is written once into <build>/bench-data/ and reused; QV_BENCH_LINHAS sets its
// number of bills (default 1,000,000; CLIENTES gets a tenth).

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "cte-tool/empresa_demo/empresa_demo.h"
#include "cte-tool/empresa_demo/instalacao_dbf.h"
#include "db/dbf/dbf_backend.h"
#include "db/tables.h"
#include "median_reporter.h"
#include "records/consultas_conhecimento.h"

namespace {

namespace fs = std::filesystem;

// The real statement, or the same with every lookup column hidden from the planner (a unary
// + on it), so no index serves any join or the filter.
std::string consulta(bool forcarVarredura) {
    std::string sql = records::comandoConsultaPrincipal();
    if (!forcarVarredura) {
        return sql;
    }
    const std::size_t juncoes = sql.find(" FROM SICRTC CT");
    for (const char* coluna :
         {"CPG.CODIGO_CPG", "RC.CODIGO_CLI", "DC.CODIGO_CLI", "RB.CODIGO_CLI", "OU.CODIGO_CLI",
          "CO.CODIGO_CLI", "EN.CODIGO_CLI", "DA.CODIGO_CLI", "EX.CODIGO_CLI", "O1.CODIGO_OBS",
          "O2.CODIGO_OBS", "CT.CODIGO_CRT"}) {
        const std::string nome = std::string(" ") + coluna;
        const std::size_t onde = sql.find(nome, juncoes);
        if (onde == std::string::npos) {
            throw std::logic_error(fmt::format("{} não está nas junções da consulta", coluna));
        }
        sql.insert(onde + 1, "+");
    }
    return sql;
}

std::size_t linhasPedidas() {
    const char* valor = std::getenv("QV_BENCH_LINHAS");
    return valor != nullptr ? std::stoul(valor) : 1000000;
}

fs::path pastaDados() {
    return fs::path(QV_BINARY_DIR) / "bench-data" / fmt::format("empresa-{}", linhasPedidas());
}

// The tables the query reads, with the same keys the DBF tables have as CDX tags.
const char* const kTabelasConsulta[] = {"SICRTC", "CLIENTES", "SIESTTRA", "SIESTOBS", "SIESTCPG"};

void exigir(int rc, sqlite3* db, const char* onde) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        throw std::runtime_error(fmt::format("{}: {}", onde, sqlite3_errmsg(db)));
    }
}

void criarNativo(const fs::path& arquivo, const demo::EmpresaDemo& empresa) {
    sqlite3* db = nullptr;
    exigir(sqlite3_open(arquivo.c_str(), &db), db, "abrir");
    exigir(sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN", nullptr,
                        nullptr, nullptr),
           db, "pragma");
    for (const char* nome : kTabelasConsulta) {
        const db::TabelaHost& tabela = db::tabelaHost(nome);
        std::string colunas, marcas;
        for (const db::CampoHost& campo : tabela.campos) {
            colunas += (colunas.empty() ? "" : ", ") + std::string(campo.nome);
            marcas += marcas.empty() ? "?" : ", ?";
        }
        exigir(sqlite3_exec(db, fmt::format("CREATE TABLE {} ({})", nome, colunas).c_str(), nullptr,
                            nullptr, nullptr),
               db, "create");
        for (const db::IndiceHost& indice : tabela.indices) {
            std::string chave = std::string(indice.expressao);
            if (chave.find('(') != std::string::npos) {
                continue;  // expression tags serve no lookup of this query
            }
            for (auto& c : chave) {
                c = c == '+' ? ',' : c;
            }
            exigir(sqlite3_exec(
                       db,
                       fmt::format("CREATE INDEX {}_{} ON {} ({})", nome, indice.tag, nome, chave)
                           .c_str(),
                       nullptr, nullptr, nullptr),
                   db, "index");
        }
        sqlite3_stmt* insere = nullptr;
        exigir(
            sqlite3_prepare_v2(db, fmt::format("INSERT INTO {} VALUES ({})", nome, marcas).c_str(),
                               -1, &insere, nullptr),
            db, "prepare");
        empresa.percorre(tabela, [&](const demo::Linha& linha) {
            for (std::size_t i = 0; i < linha.size(); ++i) {
                const int p = static_cast<int>(i + 1);
                std::visit(
                    [&](const auto& v) {
                        using T = std::decay_t<decltype(v)>;
                        if constexpr (std::is_same_v<T, std::string>) {
                            sqlite3_bind_text(insere, p, v.c_str(), -1, SQLITE_TRANSIENT);
                        } else if constexpr (std::is_same_v<T, std::int64_t>) {
                            sqlite3_bind_int64(insere, p, v);
                        } else if constexpr (std::is_same_v<T, double>) {
                            sqlite3_bind_double(insere, p, v);
                        } else if constexpr (std::is_same_v<T, db::Date>) {
                            const std::string texto =
                                fmt::format("{:04}-{:02}-{:02}", v.year, v.month, v.day);
                            sqlite3_bind_text(insere, p, texto.c_str(), -1, SQLITE_TRANSIENT);
                        } else {
                            sqlite3_bind_null(insere, p);
                        }
                    },
                    linha[i]);
            }
            exigir(sqlite3_step(insere), db, "insert");
            sqlite3_reset(insere);
        });
        sqlite3_finalize(insere);
    }
    exigir(sqlite3_exec(db, "COMMIT; ANALYZE", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
}

// Writes the company (DBF) and its native SQLite twin once; later runs reuse them.
fs::path prepararDados() {
    const fs::path pasta = pastaDados();
    if (!fs::exists(pasta / "pronto")) {
        fs::remove_all(pasta);
        fs::create_directories(pasta);
        const demo::EmpresaDemo empresa(linhasPedidas());
        fmt::print(stderr, "Gerando a empresa de {} conhecimentos em {} ...\n", linhasPedidas(),
                   pasta.string());
        demo::gravaInstalacaoDbf(pasta, empresa);
        criarNativo(pasta / "nativo.sqlite", empresa);
        std::ofstream(pasta / "pronto") << "ok\n";
    }
    return pasta;
}

// A bill in the middle of the generated ones: "002" series hold the scaled bills.
constexpr const char* kNumero = "000500";
constexpr const char* kSerie = "002";

db::dbf::DbfFolders pastasDbf() {
    return {pastaDados() / "QV" / "FIRMA01", pastaDados() / "QV"};
}

void consultaDbfComIndices(benchmark::State& state) {
    db::dbf::DbfBackend banco(pastasDbf());
    for (auto _ : state) {
        const records::LinhaConsulta linha = records::consultaSQLPrincipal(banco, kNumero, kSerie);
        if (!linha.encontrado) {
            state.SkipWithError("o conhecimento da consulta não existe");
            return;
        }
        benchmark::DoNotOptimize(linha.linha->text("NOME_REM"));
    }
}

void consultaDbfVarrendo(benchmark::State& state) {
    db::dbf::DbfBackend banco(pastasDbf());
    const std::string sql = consulta(true);
    for (auto _ : state) {
        auto linhas = banco.select(sql, {std::string(kNumero), std::string(kSerie)});
        if (!linhas->next()) {
            state.SkipWithError("o conhecimento da consulta não existe");
            return;
        }
        benchmark::DoNotOptimize(linhas->text("NOME_REM"));
    }
}

void consultaSqliteNativo(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2((pastaDados() / "nativo.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    exigir(sqlite3_prepare_v2(db, consulta(false).c_str(), -1, &stmt, nullptr), db, "prepare");
    for (auto _ : state) {
        // Prepared per run, as the DBF side prepares its statement for each query.
        sqlite3_finalize(stmt);
        sqlite3_prepare_v2(db, consulta(false).c_str(), -1, &stmt, nullptr);
        sqlite3_bind_text(stmt, 1, kNumero, -1, SQLITE_STATIC);
        sqlite3_bind_text(stmt, 2, kSerie, -1, SQLITE_STATIC);
        if (sqlite3_step(stmt) != SQLITE_ROW) {
            state.SkipWithError("o conhecimento da consulta não existe");
            break;
        }
        benchmark::DoNotOptimize(sqlite3_column_text(stmt, 1));
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

BENCHMARK(consultaDbfComIndices)->Unit(benchmark::kMicrosecond)->Repetitions(5)->UseRealTime();
BENCHMARK(consultaSqliteNativo)->Unit(benchmark::kMicrosecond)->Repetitions(5)->UseRealTime();
BENCHMARK(consultaDbfVarrendo)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    prepararDados();
    auto medians = runBenchmarks(argc, argv);  // a benchmark filtered out reads as 0
    const double dbf = medians["consultaDbfComIndices"];
    const double nativo = medians["consultaSqliteNativo"];
    const double varrendo = medians["consultaDbfVarrendo"];
    if (dbf > 0 && nativo > 0) {
        fmt::print(
            "Consulta do conhecimento ({} conhecimentos): DBF+CDX {:.1f} us, SQLite nativo {:.1f} "
            "us, DBF varrendo {:.1f} ms\n"
            "  DBF / nativo = {:.2f} (meta: no máximo 3)\n"
            "  varredura / DBF = {:.0f} (meta: no mínimo 100)\n",
            linhasPedidas(), dbf * 1e6, nativo * 1e6, varrendo * 1e3, dbf / nativo, varrendo / dbf);
    }
}
