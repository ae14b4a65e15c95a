#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "db/backend.h"
#include "db/dbf/dbf_backend.h"
#include "cte-tool/empresa_demo/empresa_demo.h"
#include "cte-tool/empresa_demo/gravador_firebird.h"
#include "cte-tool/empresa_demo/instalacao_dbf.h"
#include "db/firebird/demo_schema.h"
#include "db/firebird/test_database.h"
#include "support/temp_dir.h"

// The demo company on each back-end a suite compares: the DBF tables, and the Firebird
// database both in-process and on the test server (skipped when none runs).
namespace demo_testing {

enum class Alvo { Dbf, FirebirdEmbutido, FirebirdServidor };

inline std::string nomeDoAlvo(Alvo alvo) {
    switch (alvo) {
        case Alvo::Dbf:
            return "Dbf";
        case Alvo::FirebirdEmbutido:
            return "FirebirdEmbutido";
        default:
            return "FirebirdServidor";
    }
}

// Why a target cannot run here, or nothing when it can.
inline std::optional<std::string> motivoParaPular(Alvo alvo) {
    if (alvo == Alvo::FirebirdServidor && !firebird_testing::servidorDeTeste()) {
        return "sem servidor Firebird de teste (scripts/firebird-server run)";
    }
    return std::nullopt;
}

class BancoDemo {
  public:
    explicit BancoDemo(Alvo alvo) {
        const demo::EmpresaDemo empresa;
        if (alvo == Alvo::Dbf) {
            demo::gravaInstalacaoDbf(pasta_.caminho(), empresa);
            banco_ = std::make_unique<db::dbf::DbfBackend>(
                db::dbf::DbfFolders{pasta_.caminho() / "QV" / "FIRMA01", pasta_.caminho() / "QV"});
            return;
        }
        firebird_.emplace(alvo == Alvo::FirebirdEmbutido ? firebird_testing::Alvo::Embutido
                                                         : firebird_testing::Alvo::Servidor);
        banco_ = firebird_->conecta();
        db::firebird::criaTabelasDemo(*banco_);
        demo::insereLinhas(*banco_, empresa);
    }
    db::Backend& banco() { return *banco_; }
    // The DBF installation's root (empty on Firebird).
    const std::filesystem::path& pasta() const { return pasta_.caminho(); }

  private:
    testing_support::PastaTemporaria pasta_;
    std::optional<firebird_testing::BancoDeTeste> firebird_;
    std::unique_ptr<db::Backend> banco_;
};

// One database per target, made on first use and kept until `esquecer` (a suite's end).
class BancosDemo {
  public:
    BancoDemo& para(Alvo alvo) {
        auto& existente = bancos_[alvo];
        if (!existente) {
            existente = std::make_unique<BancoDemo>(alvo);
        }
        return *existente;
    }
    void esquecer() { bancos_.clear(); }

  private:
    std::map<Alvo, std::unique_ptr<BancoDemo>> bancos_;
};

}  // namespace demo_testing
