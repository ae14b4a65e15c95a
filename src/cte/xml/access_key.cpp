// Builds the 44-digit CT-e access key and explains why a given key is not valid.
#include "cte/xml/access_key.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <utility>

#include "cte/xml/check_digit.h"
#include "cte/xml/dfe_exception.h"
#include "cte/xml/digits.h"
#include "cte/xml/document_validators.h"
#include "cte/xml/numeric_code.h"
#include "cte/xml/state_codes.h"

namespace cte::xml {

namespace {

constexpr std::size_t tamanhoChave = 44;

std::string campo(int valor, std::size_t largura) {
    return AjustarLargura(std::to_string(valor), largura);
}

// Part of the digits at 1-based `posicao`, or empty when the key is too short to hold it.
std::string_view trecho(std::string_view digitos, std::size_t posicao, std::size_t largura) {
    if (digitos.size() < posicao - 1 + largura) {
        return {};
    }
    return digitos.substr(posicao - 1, largura);
}

// Where an alphanumeric CNPJ may put letters: its first twelve characters, key positions 7 to 18.
bool formaDaChave(std::string_view chave) {
    return SoDigitos(chave.substr(0, 6)) &&
           std::all_of(chave.begin() + 6, chave.begin() + 18,
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); }) &&
           SoDigitos(chave.substr(18));
}

int numero(std::string_view digitos) {
    int valor = 0;
    for (const char c : digitos) {
        valor = valor * 10 + (c - '0');
    }
    return valor;
}

void recusarNegativos(const DadosChaveAcesso& dados) {
    const std::array<std::pair<const char*, int>, 5> partes{{
        {"Código da UF inválido", dados.cUF},
        {"Modelo inválido", dados.modelo},
        {"Série inválida", dados.serie},
        {"Número do CT-e inválido", dados.nCT},
        {"Tipo de emissão inválido", dados.tpEmis},
    }};
    for (const auto& [problema, valor] : partes) {
        if (valor < 0) {
            throw DFeException(fmt::format("{} ({}), Chave não Gerada", problema, valor));
        }
    }
}

}  // namespace

bool FormaDeChave(std::string_view chave) {
    return chave.size() == 44 && formaDaChave(chave);
}

std::string MontarChaveAcesso(const DadosChaveAcesso& dados) {
    const int codigo = ResolverCodigoNumerico(dados.cCT);
    recusarNegativos(dados);
    std::string chave = campo(dados.cUF, 2) + platform::formatDateTime("yymm", dados.dhEmi) +
                        AjustarLargura(DocumentoCNPJCPF(dados.CNPJ), 14) + campo(dados.modelo, 2) +
                        campo(dados.serie, 3) + campo(dados.nCT, 9) + campo(dados.tpEmis, 1) +
                        campo(codigo, 8);
    return chave + std::to_string(DigitoModulo11(chave));
}

std::optional<int> DigitoChaveAcesso(std::string_view chaveSemDigito) {
    if (chaveSemDigito.size() != tamanhoChave - 1 || !formaDaChave(chaveSemDigito)) {
        return std::nullopt;
    }
    return DigitoModulo11(std::string(chaveSemDigito));
}

std::optional<std::string> ProblemaChaveAcesso(std::string_view texto) {
    const std::string chave = CaracteresDaChave(texto);
    if (chave.size() != tamanhoChave) {
        return fmt::format("A chave de acesso deve ter 44 dígitos; tem {}.", chave.size());
    }
    if (!formaDaChave(chave)) {
        return fmt::format("A chave de acesso só admite letras no CNPJ (posições 7 a 18): {}.",
                           chave);
    }
    const int calculado = *DigitoChaveAcesso(std::string_view(chave).substr(0, 43));
    if (calculado != chave[43] - '0') {
        return fmt::format("Dígito verificador inválido: calculado {}, informado {}.", calculado,
                           chave[43]);
    }
    if (!CodigoUFValido(ChaveExtrairUF(chave))) {
        return fmt::format("Código de UF inválido: {}.", trecho(chave, 1, 2));
    }
    const int mes = numero(trecho(chave, 5, 2));
    if (mes < 1 || mes > 12) {
        return fmt::format("Mês de emissão inválido: {}.", trecho(chave, 5, 2));
    }
    // Series 920 to 969 are reserved for emitters who are natural persons.
    const int serie = numero(trecho(chave, 23, 3));
    if (serie >= 920 && serie <= 969) {
        if (!ValidarCPF(trecho(chave, 10, 11))) {
            return fmt::format("CPF do emitente inválido (série {}): {}.", trecho(chave, 23, 3),
                               trecho(chave, 10, 11));
        }
    } else if (!ValidarCNPJ(trecho(chave, 7, 14))) {
        return fmt::format("CNPJ do emitente inválido: {}.", trecho(chave, 7, 14));
    }
    return std::nullopt;
}

bool ConferirChaveAcesso(std::string_view texto) {
    return !ProblemaChaveAcesso(texto);
}

int ChaveExtrairUF(std::string_view chave) {
    return numero(trecho(CaracteresDaChave(chave), 1, 2));
}

std::string ChaveExtrairModelo(std::string_view chave) {
    if (!ConferirChaveAcesso(chave)) {
        return {};
    }
    return std::string(trecho(CaracteresDaChave(chave), 21, 2));
}

int ChaveExtrairCodigo(std::string_view chave) {
    return numero(trecho(CaracteresDaChave(chave), 36, 8));
}

int ChaveExtrairDigito(std::string_view chave) {
    const std::string caracteres = CaracteresDaChave(chave);
    return caracteres.empty() ? 0 : caracteres.back() - '0';
}

}  // namespace cte::xml
