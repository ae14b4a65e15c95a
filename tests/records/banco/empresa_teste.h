#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/banco.h"
#include "db/dbf/dbf_backend.h"
#include "db/dbf/dbf_test_support.h"
#include "records/consultas_conhecimento.h"
#include "tools/empresa_demo/banco_demo.h"

// The demo company on one back-end, fresh for each test. On DBF the host's separate
// SIREGCTE.CDX sits beside SICTEREG, as the host keeps it, before the first statement runs.
namespace operations_teste {

using demo_testing::Alvo;

inline db::Banco tipoDe(Alvo alvo) {
    return alvo == Alvo::Dbf ? db::Banco::Dbf : db::Banco::Firebird;
}

class EmpresaTeste {
  public:
    explicit EmpresaTeste(Alvo alvo) : alvo_(alvo) {
        if (alvo != Alvo::Dbf) {
            firebird_.emplace(alvo);
            return;
        }
        demo::gravaInstalacaoDbf(pasta_.caminho(), demo::EmpresaDemo());
        std::filesystem::copy_file(empresa() / "SICTEREG.CDX", empresa() / "SIREGCTE.CDX");
        dbf_ = std::make_unique<db::dbf::DbfBackend>(
            db::dbf::DbfFolders{empresa(), pasta_.caminho() / "QV"});
    }

    db::Backend& banco() { return dbf_ ? *dbf_ : firebird_->banco(); }
    db::Banco tipo() const { return tipoDe(alvo_); }
    bool dbf() const { return alvo_ == Alvo::Dbf; }
    std::filesystem::path empresa() const { return pasta_.caminho() / "QV" / "FIRMA01"; }

    // The DBF engine's files read by other programs only after it has let them go.
    void fecharDbf() { dbf_.reset(); }

  private:
    Alvo alvo_;
    testing_support::PastaTemporaria pasta_;
    std::unique_ptr<db::dbf::DbfBackend> dbf_;
    std::optional<demo_testing::BancoDemo> firebird_;
};

inline std::vector<Alvo> todosOsAlvos() {
    return {Alvo::Dbf, Alvo::FirebirdEmbutido, Alvo::FirebirdServidor};
}

// Suites over the demo company on each back-end (todosOsAlvos): a fresh company per test,
// skipped where its back-end is not available.
class TesteEmpresa : public ::testing::TestWithParam<Alvo> {
  protected:
    void SetUp() override {
        if (const auto motivo = demo_testing::motivoParaPular(GetParam())) {
            GTEST_SKIP() << *motivo;
        }
        empresa_.emplace(GetParam());
    }
    db::Backend& banco() { return empresa_->banco(); }

    std::optional<EmpresaTeste> empresa_;
};

// Prints the live rows of a DBF table as JSON objects (lower-case field names, texts without
// their padding, dates in ISO form), one a line, through Debian's python3-dbf.
inline constexpr const char* kLeitorPython = R"(
import dbf, json, sys, datetime, decimal
table = dbf.Table(sys.argv[1], dbf_type=sys.argv[2]) if len(sys.argv) > 2 else dbf.Table(sys.argv[1])
table.open(mode=dbf.READ_ONLY)
def plain(value):
    if isinstance(value, (datetime.date, datetime.datetime)):
        return value.isoformat()
    if isinstance(value, decimal.Decimal):
        return int(value) if value == int(value) else float(value)
    if isinstance(value, str):
        return value.rstrip()
    return value
for record in table:
    if not dbf.is_deleted(record):
        print(json.dumps({name: plain(record[name]) for name in table.field_names}, ensure_ascii=False, sort_keys=True))
table.close()
)";

// `leitor` names python3-dbf's reader ("clp" for character fields wider than 255).
inline std::string lerComPython(const std::filesystem::path& tabela,
                                const std::string& leitor = {}) {
    const db::dbf::test::TempFolder pasta;
    std::vector<std::string> argumentos{tabela.string()};
    if (!leitor.empty()) {
        argumentos.push_back(leitor);
    }
    const auto lido = db::dbf::test::runPython(pasta, kLeitorPython, argumentos);
    return lido.exitCode == 0 ? lido.output : "ERRO " + lido.output;
}

inline std::string indexDump(const std::filesystem::path& indice, const std::string& tag) {
    const auto lido =
        db::dbf::test::runProcess({"/usr/bin/index_dump", "--type=char", indice.string(), tag});
    return lido.exitCode == 0 ? lido.output : "ERRO " + lido.output;
}

}  // namespace operations_teste
