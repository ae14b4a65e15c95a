#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace cte::builders {

struct ResultadoEmail {
    bool aceito = false;
    // The character the check blames (1-based position, the character as text); on
    // acceptance the last character of the address. Position 0 for a blank address.
    std::size_t posicao = 0;
    std::string caractere;
};

// Whether the mail of a CT-e may go to this address (tested in lower case).
ResultadoEmail verificarEmail(std::string_view endereco);

// The memo text for a refused address.
std::string mensagemEmailInvalido(std::string_view endereco, const ResultadoEmail& resultado);

}  // namespace cte::builders
