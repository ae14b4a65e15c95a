// Finds the certificate password: its private file, the environment, or the user.
#include "cte/sefaz/password_source.h"

#include "cte/xml/dfe_exception.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace cte::sefaz {

namespace {

std::optional<Senha> lerArquivoSenha(const std::filesystem::path& arquivo) {
    const int fd = ::open(arquivo.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat estado {};
    // Checked on the open file, so the file read is the file checked.
    if (::fstat(fd, &estado) != 0 || (estado.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        ::close(fd);
        throw xml::DFeException(
            "O arquivo de senha do certificado digital pode ser acessado por outros usuários: " +
            arquivo.string() +
            "\r\nDeixe-o legível somente pelo dono (chmod 600) e tente de novo.");
    }
    std::string texto;
    texto.reserve(1024);
    char bloco[256];
    for (;;) {
        const ssize_t lidos = ::read(fd, bloco, sizeof bloco);
        if (lidos <= 0) {
            break;
        }
        texto.append(bloco, static_cast<std::size_t>(lidos));
    }
    ::close(fd);
    OPENSSL_cleanse(bloco, sizeof bloco);
    Senha senha(std::move(texto));
    std::string_view valor = senha.texto();
    // One line: the line break an editor adds is not part of the password.
    while (!valor.empty() && (valor.back() == '\n' || valor.back() == '\r')) {
        valor.remove_suffix(1);
    }
    return Senha(std::string(valor));
}

}  // namespace

std::filesystem::path ArquivoSenhaDe(const std::filesystem::path& arquivoCertificado) {
    std::filesystem::path arquivo = arquivoCertificado;
    return arquivo.replace_extension(".senha");
}

std::optional<Senha> ObterSenha(const std::filesystem::path& arquivoCertificado,
                                const FontesSenha& fontes, bool podePedir) {
    if (auto senha = lerArquivoSenha(ArquivoSenhaDe(arquivoCertificado))) {
        return senha;
    }
    if (!fontes.variavelAmbiente.empty()) {
        if (const char* valor = std::getenv(fontes.variavelAmbiente.c_str())) {
            return Senha(valor);
        }
    }
    if (podePedir && fontes.pedir) {
        if (auto digitada = fontes.pedir(arquivoCertificado.string())) {
            return Senha(std::move(*digitada));
        }
    }
    return std::nullopt;
}

}  // namespace cte::sefaz
