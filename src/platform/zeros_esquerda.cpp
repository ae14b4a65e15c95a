// Left-pads numbers and codes with zeros to the width the host stores.
#include "platform/zeros_esquerda.h"

namespace platform {

std::string ZerosEsquerda(std::string_view texto, std::size_t tamanho, char digito) {
    const auto branco = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!texto.empty() && branco(texto.front())) {
        texto.remove_prefix(1);
    }
    while (!texto.empty() && branco(texto.back())) {
        texto.remove_suffix(1);
    }
    std::string resultado(texto);
    if (resultado.size() < tamanho) {
        resultado.insert(0, tamanho - resultado.size(), digito);
    }
    return resultado;
}

}  // namespace platform
