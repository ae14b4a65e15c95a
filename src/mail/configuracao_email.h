#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mail/smtp_client.h"

// The SMTP settings of the installation: QVTALP.ini [DEDIDA_CONFIGMAIL] or RARARU.ini
// [CONFIGMAIL], keys SMTP (server), LOGIN (account and sender) and SENHA (scrambled), plus
// ours: PORTA (465 unless told; any other port talks STARTTLS), AUTORIDADES (a PEM bundle of
// server authorities trusted besides the system's) and CHAVE_SENHA (the scrambling key).
namespace mail {

inline constexpr std::string_view kSecaoQvtalp = "DEDIDA_CONFIGMAIL";
inline constexpr std::string_view kSecaoRararu = "CONFIGMAIL";
// The scrambling key may also come from the environment, which wins over CHAVE_SENHA.
inline constexpr const char* kVariavelChaveSenha = "QVCTE_CHAVE_SENHA_EMAIL";
inline constexpr int kPortaPadrao = 465;

struct FonteConfiguracao {
    std::string arquivo;  // the INI file
    std::string secao;
};

struct ConfiguracaoEmail {
    std::string arquivo;  // where it was read
    std::string SMTP;
    std::string LOGIN;
    std::string SENHA;  // unscrambled
    int porta = kPortaPadrao;
    std::string autoridades;

    bool completa() const { return !SMTP.empty() && !LOGIN.empty() && !SENHA.empty(); }
    SmtpServer servidor() const;
};

// The scrambled form: each byte of the password plus the code of the key's byte at the same
// position (the key repeated), modulo 256.
std::string embaralharSenha(std::string_view senha, std::string_view chave);
std::string desembaralharSenha(std::string_view embaralhada, std::string_view chave);

// The settings of the first source whose file has the section with an SMTP key; none when no
// source has one. Throws std::runtime_error (Portuguese, naming the file) for an unreadable
// file, a PORTA that is not a port, or a SENHA without a scrambling key.
std::optional<ConfiguracaoEmail> lerConfiguracaoEmail(const std::vector<FonteConfiguracao>& fontes);

// The mailer's sources: QVTALP.ini [DEDIDA_CONFIGMAIL], then RARARU.ini [CONFIGMAIL], both in
// the host's root folder.
std::vector<FonteConfiguracao> fontesDaRaiz(std::string_view pastaRaiz);

}  // namespace mail
