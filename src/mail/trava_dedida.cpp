// Keeps a second mailer of the same company from running.
#include "mail/trava_dedida.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>

#include "platform/paths.h"
#include "platform/system_error.h"

namespace mail {
namespace {

// Opens the company's lock file, creating it if needed, for a flock that lasts as long as the
// descriptor stays open: adquirir hands the descriptor to a TravaDEDida, whose destructor releases
// the lock by closing it, while emExecucao only probes.
int abrirArquivoTrava(const std::string& caminhoEmpresa) {
    const std::filesystem::path arquivo = platform::resolvePath(caminhoEmpresa + "CTe/DEDida.lock");
    std::error_code ignorado;
    std::filesystem::create_directories(arquivo.parent_path(), ignorado);
    const int fd = ::open(arquivo.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        throw std::runtime_error("Não foi possível abrir " + arquivo.string() + ": " +
                                 platform::descricaoErro(errno));
    }
    return fd;
}

}  // namespace

std::optional<TravaDEDida> TravaDEDida::adquirir(const std::string& caminhoEmpresa) {
    const int fd = abrirArquivoTrava(caminhoEmpresa);
    // Does not wait: a lock held elsewhere gives nullopt at once.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    return TravaDEDida(fd);
}

bool TravaDEDida::emExecucao(const std::string& caminhoEmpresa) {
    const int fd = abrirArquivoTrava(caminhoEmpresa);
    // A shared lock, so that simultaneous probes do not take each other for a running mailer.
    const bool livre = ::flock(fd, LOCK_SH | LOCK_NB) == 0;
    ::close(fd);
    return !livre;
}

TravaDEDida::TravaDEDida(TravaDEDida&& outra) noexcept : fd_(outra.fd_) {
    // Leaves a single owner, or the moved-from object would close the descriptor.
    outra.fd_ = -1;
}

TravaDEDida::~TravaDEDida() {
    if (fd_ >= 0)
        ::close(fd_);
}

}  // namespace mail
