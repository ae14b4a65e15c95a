// Appends entries to the company's CT-e event log when the configuration turns it on.
#include "run/log_eventos.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/code_page.h"
#include "platform/paths.h"
#include "platform/system_error.h"

namespace run {

namespace {

constexpr std::string_view kBomUtf8 = "\xEF\xBB\xBF";

struct Arquivo {
    int fd = -1;
    ~Arquivo() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

[[noreturn]] void falha(const std::string& caminho) {
    throw std::runtime_error("Não foi possível gravar o log de eventos " + caminho + ": " +
                             platform::descricaoErro(errno));
}

}  // namespace

LogEventos::LogEventos(std::string caminhoEmpresa, std::string_view gravarLogCTe,
                       const platform::Clock& relogio)
    : caminhoEmpresa_(std::move(caminhoEmpresa)),
      ativo_(gravarLogCTe == "S" || gravarLogCTe == "s"),
      relogio_(&relogio) {}

void LogEventos::GravaLogCTe(std::string_view texto) const {
    if (!ativo_) {
        return;
    }
    const std::string pasta = platform::normalizePath(caminhoEmpresa_ + "/CTe/LogCTe/");
    platform::createFolders(pasta);
    const std::string caminho = platform::resolvePath(pasta + "LogCTe.txt").string();

    Arquivo arquivo;
    arquivo.fd = ::open(caminho.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0664);
    if (arquivo.fd < 0) {
        falha(caminho);
    }
    // Keep the file's encoding (UTF-8 when it starts with a BOM, else Windows-1252) and make
    // sure the entry starts on a line of its own.
    char inicio[3] = {};
    const ssize_t lidos = ::pread(arquivo.fd, inicio, sizeof inicio, 0);
    const bool utf8 = lidos == 3 && std::string_view(inicio, 3) == kBomUtf8;
    const off_t tamanho = ::lseek(arquivo.fd, 0, SEEK_END);
    char ultimo = '\n';
    if (tamanho > 0 && ::pread(arquivo.fd, &ultimo, 1, tamanho - 1) != 1) {
        falha(caminho);
    }

    std::string entrada = ultimo == '\n' ? "" : "\r\n";
    entrada += " Data: " + platform::dateTimeToStr(relogio_->now()) + "\r\n";
    entrada += " Evento: " + std::string(texto) + "\r\n";
    entrada += " \r\n";
    if (!utf8) {
        entrada = platform::fromUtf8(entrada, platform::CodePage::Windows1252);
    }
    const ssize_t gravados = ::write(arquivo.fd, entrada.data(), entrada.size());
    if (gravados != static_cast<ssize_t>(entrada.size()) || ::fsync(arquivo.fd) != 0) {
        falha(caminho);
    }
}

}  // namespace run
