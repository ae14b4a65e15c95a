#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "db/backend.h"
#include "db/firebird/conexao.h"

// Where the Firebird tests run: the engine inside the test process on a temporary file, or
// the private server that scripts/firebird-server started (QVCTE_FIREBIRD_TESTE names its
// folder, whose servidor.env holds PORTA= and SENHA=).
namespace firebird_testing {

enum class Alvo { Embutido, Servidor };

inline const char* nomeDoAlvo(Alvo alvo) {
    return alvo == Alvo::Embutido ? "Embutido" : "Servidor";
}
inline void PrintTo(Alvo alvo, std::ostream* saida) {
    *saida << nomeDoAlvo(alvo);
}

struct ServidorDeTeste {
    std::string pasta;
    std::string porta;
    std::string senha;
};

// The running test server, or none when the tests were started without one.
std::optional<ServidorDeTeste> servidorDeTeste();

// A fresh database on the target, removed when the object goes.
class BancoDeTeste {
  public:
    // Adopts `caminhoExistente` instead of creating one when given (a death-test child
    // writing into its parent's database).
    explicit BancoDeTeste(Alvo alvo, std::optional<std::string> caminhoExistente = std::nullopt);
    ~BancoDeTeste();
    BancoDeTeste(const BancoDeTeste&) = delete;
    BancoDeTeste& operator=(const BancoDeTeste&) = delete;

    const std::string& caminho() const { return caminho_; }  // as the client library takes it
    const std::string& senha() const { return senha_; }
    std::unique_ptr<db::Backend> conecta(
        std::chrono::seconds espera = db::firebird::kEsperaPadrao) const;

  private:
    std::string caminho_;
    std::string arquivo_;  // the file on this machine, removed at the end
    std::string senha_;
};

}  // namespace firebird_testing
