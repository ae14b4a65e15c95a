// Appends the mailer's dated lines to the company's log folder.
#include "mail/log_dedida.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "platform/date_time.h"
#include "platform/paths.h"

namespace mail {

LogDEDida::LogDEDida(std::string caminhoEmpresa) : caminhoEmpresa_(std::move(caminhoEmpresa)) {}

void LogDEDida::escrever(std::string_view linha) const {
    const std::string texto = platform::formatDateTime("dd/mm/yyyy hh:nn:ss", platform::now()) +
                              " " + std::string(linha) + "\r\n";
    try {
        const std::filesystem::path arquivo =
            platform::resolvePath(caminhoEmpresa_ + std::string(kArquivoLogDEDida));
        std::filesystem::create_directories(arquivo.parent_path());
        // One write with O_APPEND: lines of two processes never interleave.
        const int fd = ::open(arquivo.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd >= 0) {
            const bool escrito =
                ::write(fd, texto.data(), texto.size()) == static_cast<ssize_t>(texto.size());
            ::close(fd);
            if (escrito)
                return;
        }
    } catch (const std::exception&) {
        // told below
    }
    std::fputs(texto.c_str(), stderr);
}

}  // namespace mail
