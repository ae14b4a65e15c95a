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

bool ehMaiuscula(char c) {
    return c >= 'A' && c <= 'Z';
}

bool ehLetra(char c) {
    return ehMaiuscula(c) || (c >= 'a' && c <= 'z');
}

bool ehAlfanumerico(char c) {
    return ehDigito(c) || ehLetra(c);
}

char maiuscula(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool ehCNPJAlfanumerico(std::string_view texto) {
    return texto.size() == 14 &&
           std::all_of(texto.begin(), texto.begin() + 12,
                       [](char c) { return ehDigito(c) || ehMaiuscula(c); }) &&
           SoDigitos(texto.substr(12));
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

std::string DocumentoCNPJCPF(std::string_view texto) {
    std::string caracteres;
    for (const char c : texto) {
        if (ehAlfanumerico(c)) {
            caracteres += maiuscula(c);
        } else if (c != '.' && c != '/' && c != '-' && !ehEspaco(c)) {
            return SomenteDigitos(texto);
        }
    }
    return ehCNPJAlfanumerico(caracteres) ? caracteres : SomenteDigitos(texto);
}

std::string CaracteresDaChave(std::string_view texto) {
    while (!texto.empty() && ehEspaco(texto.front())) {
        texto.remove_prefix(1);
    }
    if (texto.starts_with("CTe")) {
        texto.remove_prefix(3);  // an Id attribute
    }
    std::string digitos = SomenteDigitos(texto);
    if (digitos.size() == 44) {
        return digitos;
    }
    std::string caracteres;
    std::copy_if(texto.begin(), texto.end(), std::back_inserter(caracteres),
                 [](char c) { return ehDigito(c) || ehMaiuscula(c); });
    return caracteres;
}

std::string CaracteresDoIdentificador(std::string_view id) {
    while (!id.empty() && ehLetra(id.front())) {
        id.remove_prefix(1);
    }
    std::string caracteres;
    std::copy_if(id.begin(), id.end(), std::back_inserter(caracteres),
                 [](char c) { return ehDigito(c) || ehMaiuscula(c); });
    return caracteres;
}

int ValorDoCaractere(char c) {
    return ehDigito(c) || ehMaiuscula(c) ? c - '0' : 0;
}

}  // namespace cte::xml
