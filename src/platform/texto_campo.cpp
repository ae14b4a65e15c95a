// Trims and cuts the texts of the host's fixed-width fields.
#include "platform/texto_campo.h"

namespace platform {

std::string trim(std::string_view texto) {
    const auto branco = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!texto.empty() && branco(texto.front())) {
        texto.remove_prefix(1);
    }
    while (!texto.empty() && branco(texto.back())) {
        texto.remove_suffix(1);
    }
    return std::string(texto);
}

std::string PrimeirosCaracteres(std::string_view texto, std::size_t limite) {
    std::size_t posicao = 0;
    for (std::size_t caracteres = 0; posicao < texto.size() && caracteres < limite; ++caracteres) {
        ++posicao;
        while (posicao < texto.size() &&
               (static_cast<unsigned char>(texto[posicao]) & 0xC0) == 0x80) {
            ++posicao;
        }
    }
    return std::string(texto.substr(0, posicao));
}

}  // namespace platform
