// Federal check-digit rules for CNPJ and CPF numbers.
#include "cte/xml/document_validators.h"

#include <algorithm>
#include <optional>
#include <string>

#include "cte/xml/check_digit.h"
#include "cte/xml/digits.h"

namespace cte::xml {

namespace {

// The digits of a taxpayer number written with its usual punctuation, or nothing when the
// text holds anything else or does not have `tamanho` digits.
std::optional<std::string> digitosDoNumero(std::string_view texto, std::size_t tamanho) {
    const bool pontuacaoConhecida = std::all_of(texto.begin(), texto.end(), [](char c) {
        return (c >= '0' && c <= '9') || c == '.' || c == '/' || c == '-' || c == ' ';
    });
    std::string digitos = SomenteDigitos(texto);
    if (!pontuacaoConhecida || digitos.size() != tamanho) {
        return std::nullopt;
    }
    if (std::all_of(digitos.begin(), digitos.end(), [&](char c) { return c == digitos[0]; })) {
        return std::nullopt;
    }
    return digitos;
}

// The alphanumeric CNPJ the text spells with its usual punctuation, or nothing.
std::optional<std::string> caracteresDoCNPJ(std::string_view texto) {
    std::string caracteres = DocumentoCNPJCPF(texto);
    if (caracteres.size() != 14 || SoDigitos(caracteres)) {
        return std::nullopt;
    }
    return caracteres;
}

// Each of the two check digits covers everything before it.
bool digitosVerificadoresConferem(const std::string& digitos, int multFim) {
    if (!SoDigitos(std::string_view(digitos).substr(digitos.size() - 2))) {
        return false;
    }
    CalcDigito calculo;
    calculo.MultFim = multFim;
    for (std::size_t posicao = digitos.size() - 2; posicao < digitos.size(); ++posicao) {
        calculo.Documento = digitos.substr(0, posicao);
        calculo.Calcular();
        if (calculo.DigitoFinal() != digitos[posicao] - '0') {
            return false;
        }
    }
    return true;
}

}  // namespace

bool ValidarCNPJ(std::string_view cnpj) {
    const auto digitos = digitosDoNumero(cnpj, 14);
    const auto caracteres = digitos ? digitos : caracteresDoCNPJ(cnpj);
    return caracteres && digitosVerificadoresConferem(*caracteres, 9);
}

bool ValidarCPF(std::string_view cpf) {
    // Weights rise from 2 without restarting: up to 10 for the first digit, 11 for the second.
    const auto digitos = digitosDoNumero(cpf, 11);
    return digitos && digitosVerificadoresConferem(*digitos, 11);
}

}  // namespace cte::xml
