// Digit helpers for keys and taxpayer numbers: keep digits, fix field widths.
#include "cte/xml/digits.h"

#include <algorithm>

namespace cte::xml {

namespace {

bool ehDigito(char c) {
    return c >= '0' && c <= '9';
}

bool ehEspaco(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

std::string SomenteDigitos(std::string_view texto) {
    std::string digitos;
    std::copy_if(texto.begin(), texto.end(), std::back_inserter(digitos), ehDigito);
    return digitos;
}

std::string AjustarLargura(std::string_view texto, std::size_t largura) {
    while (!texto.empty() && ehEspaco(texto.front())) {
        texto.remove_prefix(1);
    }
    while (!texto.empty() && ehEspaco(texto.back())) {
        texto.remove_suffix(1);
    }
    if (texto.size() >= largura) {
        return std::string(texto.substr(0, largura));
    }
    return std::string(largura - texto.size(), '0') + std::string(texto);
}

bool SoDigitos(std::string_view texto) {
    return std::all_of(texto.begin(), texto.end(), ehDigito);
}

}  // namespace cte::xml
