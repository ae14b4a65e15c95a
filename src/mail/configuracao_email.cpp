// Reads the installation's SMTP settings and unscrambles the stored password.
#include "mail/configuracao_email.h"

#include <charconv>
#include <cstdlib>
#include <stdexcept>

#include "platform/code_page.h"
#include "platform/ini_file.h"
#include "platform/paths.h"

namespace mail {
namespace {

std::string transformar(std::string_view texto, std::string_view chave, int sinal) {
    std::string resultado(texto);
    for (std::size_t i = 0; i < resultado.size(); ++i) {
        const int byte = static_cast<unsigned char>(resultado[i]);
        const int deslocamento = static_cast<unsigned char>(chave[i % chave.size()]);
        resultado[i] = static_cast<char>((byte + sinal * deslocamento + 256) % 256);
    }
    return resultado;
}

int lerPorta(const platform::IniFile& ini, std::string_view secao) {
    const std::string texto = ini.readString(secao, "PORTA");
    if (texto.empty())
        return kPortaPadrao;
    int porta = 0;
    const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), porta);
    if (erro != std::errc() || fim != texto.data() + texto.size() || porta < 1 || porta > 65535) {
        throw std::runtime_error("Porta do servidor de e-mail inválida em " + ini.path() + " [" +
                                 std::string(secao) + "] PORTA: " + texto);
    }
    return porta;
}

std::string chaveDaSenha(const platform::IniFile& ini, std::string_view secao) {
    if (const char* ambiente = std::getenv(kVariavelChaveSenha); ambiente && *ambiente) {
        return ambiente;
    }
    return ini.readString(secao, "CHAVE_SENHA");
}

}  // namespace

SmtpServer ConfiguracaoEmail::servidor() const {
    SmtpServer servidor;
    servidor.host = SMTP;
    servidor.port = porta;
    servidor.security = porta == kPortaPadrao ? SmtpSecurity::ImplicitTls : SmtpSecurity::StartTls;
    servidor.login = LOGIN;
    servidor.password = SENHA;
    servidor.extraCaFile = autoridades;
    return servidor;
}

std::string embaralharSenha(std::string_view senha, std::string_view chave) {
    return chave.empty() ? std::string(senha) : transformar(senha, chave, 1);
}

std::string desembaralharSenha(std::string_view embaralhada, std::string_view chave) {
    return chave.empty() ? std::string(embaralhada) : transformar(embaralhada, chave, -1);
}

std::optional<ConfiguracaoEmail> lerConfiguracaoEmail(
    const std::vector<FonteConfiguracao>& fontes) {
    for (const FonteConfiguracao& fonte : fontes) {
        if (!platform::fileExists(fonte.arquivo))
            continue;
        const platform::IniFile ini(fonte.arquivo);
        if (!ini.hasKey(fonte.secao, "SMTP"))
            continue;
        ConfiguracaoEmail configuracao;
        configuracao.arquivo = ini.path();
        configuracao.SMTP = ini.readString(fonte.secao, "SMTP");
        configuracao.LOGIN = ini.readString(fonte.secao, "LOGIN");
        configuracao.porta = lerPorta(ini, fonte.secao);
        // The file's bytes, as the host's library scrambled them, not their UTF-8 reading.
        const std::string embaralhada = platform::fromUtf8(ini.readString(fonte.secao, "SENHA"),
                                                           platform::CodePage::Windows1252);
        if (!embaralhada.empty()) {
            const std::string chave = chaveDaSenha(ini, fonte.secao);
            if (chave.empty()) {
                throw std::runtime_error("A senha do e-mail em " + ini.path() +
                                         " não pode ser lida: falta a chave da senha (" +
                                         kVariavelChaveSenha + " ou [" + fonte.secao +
                                         "] CHAVE_SENHA).");
            }
            configuracao.SENHA = desembaralharSenha(embaralhada, chave);
        }
        if (const std::string pem = ini.readString(fonte.secao, "AUTORIDADES"); !pem.empty()) {
            configuracao.autoridades = platform::resolvePath(pem).string();
        }
        return configuracao;
    }
    return std::nullopt;
}

std::vector<FonteConfiguracao> fontesDaRaiz(std::string_view pastaRaiz) {
    const std::string raiz(pastaRaiz);
    return {{platform::normalizePath(raiz + "/QVTALP.ini"), std::string(kSecaoQvtalp)},
            {platform::normalizePath(raiz + "/RARARU.ini"), std::string(kSecaoRararu)}};
}

}  // namespace mail
