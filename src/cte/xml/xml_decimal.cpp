// Exact decimals, so fields round the value users see, not its binary approximation.
#include "cte/xml/xml_decimal.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "cte/xml/xml_text.h"

namespace cte::xml {

namespace {

bool ehDigito(char c) {
    return c >= '0' && c <= '9';
}

// Adds one to a string of digits.
void incrementar(std::string& digitos) {
    for (auto it = digitos.rbegin(); it != digitos.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
    digitos.insert(digitos.begin(), '1');
}

}  // namespace

NumeroDecimal DecimalDeInteiro(std::int64_t valor) {
    const auto magnitude = valor < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(valor)
                                     : static_cast<std::uint64_t>(valor);
    return {valor < 0, fmt::format_int(magnitude).str(), 0};
}

NumeroDecimal DecimalDeMoeda(model::Currency valor) {
    NumeroDecimal numero = DecimalDeInteiro(valor.units());
    numero.escala = 4;
    return numero;
}

std::optional<NumeroDecimal> DecimalDeReal(double valor) {
    if (!std::isfinite(valor)) {
        return std::nullopt;
    }
    // "d.dddddddddddddde±x": 15 significant digits and the power of ten of the first one.
    const std::string cientifico = fmt::format("{:.14e}", std::fabs(valor));
    const std::size_t e = cientifico.find('e');
    const int expoente = std::atoi(cientifico.c_str() + e + 1);
    NumeroDecimal numero;
    numero.negativo = std::signbit(valor);
    numero.digitos = cientifico.substr(0, 1) + cientifico.substr(2, e - 2);
    numero.escala = 14 - expoente;
    if (numero.escala < 0) {
        numero.digitos.append(static_cast<std::size_t>(-numero.escala), '0');
        numero.escala = 0;
    }
    return numero;
}

std::optional<NumeroDecimal> DecimalDeTexto(std::string_view texto) {
    texto = Aparar(texto);
    NumeroDecimal numero;
    if (!texto.empty() && (texto.front() == '-' || texto.front() == '+')) {
        numero.negativo = texto.front() == '-';
        texto.remove_prefix(1);
    }
    const std::size_t separador = texto.find_first_of(".,");
    const std::string_view inteira = texto.substr(0, separador);
    const std::string_view decimais =
        separador == std::string_view::npos ? std::string_view{} : texto.substr(separador + 1);
    const auto soDigitos = [](std::string_view parte) {
        for (const char c : parte) {
            if (!ehDigito(c)) {
                return false;
            }
        }
        return true;
    };
    if (inteira.size() + decimais.size() == 0 || !soDigitos(inteira) || !soDigitos(decimais)) {
        return std::nullopt;
    }
    numero.digitos = std::string(inteira) + std::string(decimais);
    numero.escala = static_cast<int>(decimais.size());
    return numero;
}

bool TemParteFracionaria(const NumeroDecimal& numero) {
    const std::string_view digitos = numero.digitos;
    const std::size_t escala =
        std::min<std::size_t>(static_cast<std::size_t>(numero.escala), digitos.size());
    return digitos.substr(digitos.size() - escala).find_first_not_of('0') != std::string_view::npos;
}

std::string FormatarDecimal(const NumeroDecimal& numero, int casas, char separador) {
    std::string digitos = numero.digitos;
    if (numero.escala <= casas) {
        digitos.append(static_cast<std::size_t>(casas - numero.escala), '0');
    } else {
        const auto descartar = static_cast<std::size_t>(numero.escala - casas);
        if (descartar > digitos.size()) {
            digitos = "0";
        } else {
            const bool arredondarParaCima =
                descartar > 0 && digitos[digitos.size() - descartar] >= '5';
            digitos.resize(digitos.size() - descartar);
            if (digitos.empty()) {
                digitos = "0";
            }
            if (arredondarParaCima) {
                incrementar(digitos);
            }
        }
    }
    const auto casasTexto = static_cast<std::size_t>(casas);
    if (digitos.size() < casasTexto + 1) {
        digitos.insert(0, casasTexto + 1 - digitos.size(), '0');
    }
    std::string_view inteira = std::string_view(digitos).substr(0, digitos.size() - casasTexto);
    while (inteira.size() > 1 && inteira.front() == '0') {
        inteira.remove_prefix(1);
    }
    const std::string_view decimais = std::string_view(digitos).substr(digitos.size() - casasTexto);
    const bool zero = inteira == "0" && decimais.find_first_not_of('0') == std::string_view::npos;
    std::string resultado = numero.negativo && !zero ? "-" : "";
    resultado.append(inteira);
    if (casas > 0) {
        resultado += separador;
        resultado.append(decimais);
    }
    return resultado;
}

}  // namespace cte::xml
