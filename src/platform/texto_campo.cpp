// Trims and cuts the texts of the host's fixed-width fields.
#include "platform/texto_campo.h"

namespace platform {

std::string semBrancos(std::string_view texto) {
    const auto inicio = texto.find_first_not_of(" \t\r\n");
    if (inicio == std::string_view::npos) {
        return {};
    }
    const auto fim = texto.find_last_not_of(" \t\r\n");
    return std::string(texto.substr(inicio, fim - inicio + 1));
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
