// Holds the run's bill of lading so a second run on it waits or is told it is being processed.
#include "run/bloqueio_conhecimento.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <set>
#include <stdexcept>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "platform/file_lock.h"
#include "platform/paths.h"
#include "platform/system_error.h"

namespace run {
namespace {

// Only letters and digits reach the file name: the number and series come from the host.
std::string parteDoNome(std::string_view texto) {
    std::string limpo;
    for (const char c : texto) {
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            limpo += c;
        }
    }
    return limpo;
}

// Leading zeros do not make another bill: "000101" and "101" are held by the same file.
// The bills this process holds, by lock file: a second open would wait for itself. A forked
// child holds none of them of its own.
std::set<std::string>& conhecimentosDoProcesso() {
    static std::set<std::string> arquivos;
    static pid_t dono = ::getpid();
    if (dono != ::getpid()) {
        arquivos.clear();
        dono = ::getpid();
    }
    return arquivos;
}

std::string semZerosEsquerda(std::string texto) {
    const std::size_t primeiro = texto.find_first_not_of('0');
    return primeiro == std::string::npos ? std::string("0") : texto.substr(primeiro);
}

}  // namespace

std::chrono::milliseconds esperaBloqueioConhecimento() {
    if (const char* valor = std::getenv("QVCTE_ESPERA_CONHECIMENTO")) {
        char* fim = nullptr;
        const long segundos = std::strtol(valor, &fim, 10);
        if (fim != valor && *fim == '\0' && segundos >= 0 && segundos <= 3600) {
            return std::chrono::seconds(segundos);
        }
    }
    return std::chrono::seconds(20);
}

std::string mensagemConhecimentoOcupado(std::string_view numero, std::string_view serie) {
    return fmt::format(
        "O conhecimento {} série {} está sendo processado por outra execução do programa.\r\n"
        "Aguarde o término e tente novamente.",
        numero, serie);
}

BloqueioConhecimento::BloqueioConhecimento(BloqueioConhecimento&& outro) noexcept
    : descritor_(std::exchange(outro.descritor_, -1)), arquivo_(std::move(outro.arquivo_)) {}

BloqueioConhecimento& BloqueioConhecimento::operator=(BloqueioConhecimento&& outro) noexcept {
    if (this != &outro) {
        liberar();
        descritor_ = std::exchange(outro.descritor_, -1);
        arquivo_ = std::move(outro.arquivo_);
    }
    return *this;
}

BloqueioConhecimento::~BloqueioConhecimento() {
    liberar();
}

void BloqueioConhecimento::liberar() {
    if (descritor_ >= 0) {
        conhecimentosDoProcesso().erase(arquivo_);
        ::close(descritor_);  // closing the file lets the lock go
        descritor_ = -1;
    }
}

BloqueioConhecimento BloqueioConhecimento::adquirir(const std::string& caminhoEmpresa,
                                                    std::string_view numero, std::string_view serie,
                                                    std::chrono::milliseconds espera,
                                                    const std::function<void()>& aoEsperar) {
    const std::string nomeNumero = parteDoNome(numero);
    if (nomeNumero.empty()) {
        return {};
    }
    const std::string pasta = platform::normalizePath(caminhoEmpresa + "/CTe/Bloqueios/");
    platform::createFolders(pasta);
    const std::string arquivo = platform::resolvePath(pasta).string() + "/CTE_" +
                                semZerosEsquerda(parteDoNome(serie)) + "_" +
                                semZerosEsquerda(nomeNumero) + ".lck";
    if (conhecimentosDoProcesso().count(arquivo) != 0) {
        return {};
    }
    // No O_TRUNC and no link followed: the file only carries the lock.
    int descritor = -1;
    do {
        descritor = ::open(arquivo.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    } while (descritor < 0 && errno == EINTR);
    if (descritor < 0) {
        throw std::runtime_error(fmt::format("Não foi possível bloquear o conhecimento em {}: {}.",
                                             arquivo, platform::descricaoErro(errno)));
    }
    BloqueioConhecimento bloqueio(descritor, arquivo);
    bool obtido = false;
    try {
        obtido = platform::tryLockFileRange(descritor, platform::LockKind::Exclusive, 0, 1);
        if (!obtido) {
            if (aoEsperar) {
                aoEsperar();
            }
            obtido =
                platform::lockFileRange(descritor, platform::LockKind::Exclusive, 0, 1, espera);
        }
    } catch (const std::system_error& falha) {
        throw std::runtime_error(fmt::format("Não foi possível bloquear o conhecimento em {}: {}.",
                                             arquivo, falha.code().message()));
    }
    if (!obtido) {
        throw BloqueioOcupado(mensagemConhecimentoOcupado(numero, serie));
    }
    conhecimentosDoProcesso().insert(arquivo);
    return bloqueio;
}

}  // namespace run
