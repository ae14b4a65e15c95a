#pragma once

#include "cte/sefaz/secret_text.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace cte::sefaz {

// Where the password of a PKCS#12 file may come from, in this order: a file beside it with the
// same name and the extension ".senha" (readable by its owner only), the environment variable,
// or the prompt (given the certificate file; empty when the user gave up).
struct FontesSenha {
    std::string variavelAmbiente = "QVCTE_CERT_SENHA";
    std::function<std::optional<std::string>(const std::string& arquivoCertificado)> pedir;
};

std::filesystem::path ArquivoSenhaDe(const std::filesystem::path& arquivoCertificado);

// The password for the file, or nothing when no source has one (the prompt only when
// `podePedir`). A password file that others may read is refused with DFeException.
std::optional<Senha> ObterSenha(const std::filesystem::path& arquivoCertificado,
                                const FontesSenha& fontes, bool podePedir);

}  // namespace cte::sefaz
