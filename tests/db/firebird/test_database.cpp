// A fresh Firebird database per test, embedded or on the private test server.
#include "test_database.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "db/firebird/conexao.h"

namespace firebird_testing {

namespace {

std::string arquivoUnico(const std::filesystem::path& pasta) {
    static std::atomic<int> contador = 0;
    return (pasta / ("qvcte-teste-" + std::to_string(::getpid()) + "-" +
                     std::to_string(++contador) + ".fdb"))
        .string();
}

std::string caminhoNoAlvo(Alvo alvo, const std::string& arquivo) {
    if (alvo == Alvo::Embutido) {
        return arquivo;
    }
    return "127.0.0.1/" + servidorDeTeste()->porta + ":" + arquivo;
}

}  // namespace

std::optional<ServidorDeTeste> servidorDeTeste() {
    const char* pasta = std::getenv("QVCTE_FIREBIRD_TESTE");
    if (pasta == nullptr || *pasta == '\0') {
        return std::nullopt;
    }
    ServidorDeTeste servidor{pasta, {}, {}};
    std::ifstream arquivo(std::filesystem::path(pasta) / "servidor.env");
    std::string linha;
    while (std::getline(arquivo, linha)) {
        if (linha.rfind("PORTA=", 0) == 0) {
            servidor.porta = linha.substr(6);
        } else if (linha.rfind("SENHA=", 0) == 0) {
            servidor.senha = linha.substr(6);
        }
    }
    if (servidor.porta.empty()) {
        throw std::runtime_error("servidor.env sem PORTA em " + servidor.pasta);
    }
    return servidor;
}

BancoDeTeste::BancoDeTeste(Alvo alvo, std::optional<std::string> caminhoExistente) {
    if (alvo == Alvo::Servidor) {
        senha_ = servidorDeTeste()->senha;
    }
    if (caminhoExistente) {
        caminho_ = *caminhoExistente;
        return;
    }
    std::filesystem::path pasta = alvo == Alvo::Servidor
                                      ? std::filesystem::path(servidorDeTeste()->pasta)
                                      : std::filesystem::temp_directory_path();
    arquivo_ = arquivoUnico(pasta);
    caminho_ = caminhoNoAlvo(alvo, arquivo_);
    db::firebird::criaBancoDeDados(caminho_, db::firebird::kUsuarioPadrao, senha_);
}

BancoDeTeste::~BancoDeTeste() {
    if (!arquivo_.empty()) {
        std::error_code ignorado;
        std::filesystem::remove(arquivo_, ignorado);
    }
}

std::unique_ptr<db::Backend> BancoDeTeste::conecta(std::chrono::seconds espera) const {
    return db::firebird::configuraConexaoBD(caminho_, db::firebird::kUsuarioPadrao, senha_, espera);
}

}  // namespace firebird_testing
