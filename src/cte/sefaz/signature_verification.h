#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cte::sefaz {

struct ResultadoVerificacao {
    bool valida = false;
    std::string motivo;  // why not, in Portuguese
};

// Checks the first signature of the text with the certificate it carries. With
// `autoridadePEM` the certificate must also chain to that authority (PEM text); without it
// only the signature itself is checked.
ResultadoVerificacao VerificarAssinatura(std::string_view xml,
                                         std::optional<std::string_view> autoridadePEM,
                                         std::string_view atributoId = "Id");

}  // namespace cte::sefaz
