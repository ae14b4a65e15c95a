// Reads bill-of-lading columns as builders need: trimmed text, checked numbers, dates.
#include "cte/builders/campos_linha.h"
#include "platform/texto_campo.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace cte::builders {

namespace {

// Up to `maximo` digits; nothing when the text holds anything else.
std::optional<int> numeroDe(std::string_view digitos, std::size_t maximo) {
    // The length limit also keeps the value far inside an int, so the conversion below needs no
    // error check. Empty text counts as no number.
    if (digitos.empty() || digitos.size() > maximo ||
        !std::all_of(digitos.begin(), digitos.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    int valor = 0;
    std::from_chars(digitos.data(), digitos.data() + digitos.size(), valor);
    return valor;
}

struct HoraDoDia {
    int hora = 0, minuto = 0, segundo = 0;
};

// Reads "h:m" or "h:m:s" with one or two digits a part: "8:5" gives 08:05:00. Blank text is
// midnight, while "14" alone, "24:00" and "10:20:" give nothing.
std::optional<HoraDoDia> lerHora(std::string_view texto) {
    const std::string aparado = platform::trim(texto);
    // The view is moved onto the trimmed copy, which must live as long as the parsing below uses
    // it.
    texto = aparado;
    if (texto.empty()) {
        return HoraDoDia{};
    }
    int partes[3] = {0, 0, 0};
    std::size_t lidas = 0;
    while (lidas < 3) {
        const std::size_t separador = texto.find(':');
        // Without a colon the separator is npos, and substr then takes all the remaining text as
        // the last part.
        const auto parte = numeroDe(texto.substr(0, separador), 2);
        if (!parte) {
            return std::nullopt;
        }
        partes[lidas++] = *parte;
        if (separador == std::string_view::npos) {
            break;
        }
        texto.remove_prefix(separador + 1);
        if (lidas == 3) {
            return std::nullopt;  // a fourth part
        }
    }
    if (lidas < 2 || partes[0] > 23 || partes[1] > 59 || partes[2] > 59) {
        return std::nullopt;
    }
    return HoraDoDia{partes[0], partes[1], partes[2]};
}

}  // namespace

std::string semBrancosFinais(std::string_view texto) {
    // Only the space character is removed here, so a trailing tab or line break stays. Text made
    // of spaces alone finds no end and becomes empty.
    const std::size_t fim = texto.find_last_not_of(' ');
    return std::string(texto.substr(0, fim == std::string_view::npos ? 0 : fim + 1));
}

std::string textoCampo(const db::ResultSet& linha, std::string_view coluna) {
    return semBrancosFinais(linha.text(coluna));
}

bool emBranco(std::string_view texto) {
    return platform::trim(texto).empty();
}

std::string semCaractere(std::string_view texto, char caractere) {
    std::string resultado;
    resultado.reserve(texto.size());
    std::copy_if(texto.begin(), texto.end(), std::back_inserter(resultado),
                 [caractere](char c) { return c != caractere; });
    return resultado;
}

std::string retirarSeparadores(std::string_view texto) {
    return semCaractere(semCaractere(texto, '-'), '.');
}

std::optional<int> inteiroOpcional(std::string_view texto) {
    const std::string aparado = platform::trim(texto);
    texto = aparado;
    // The sign is noted before it is cut off, since from_chars would refuse a leading "+". A lone
    // "-" leaves no digits and is rejected below.
    const bool negativo = !texto.empty() && texto.front() == '-';
    if (!texto.empty() && (texto.front() == '-' || texto.front() == '+')) {
        texto.remove_prefix(1);
    }
    if (texto.empty() ||
        !std::all_of(texto.begin(), texto.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    long long valor = 0;
    const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
    // The negative side reaches one further: "-2147483648" passes, "2147483648" does not. The
    // error code catches digits too many even for a long long.
    if (erro != std::errc() || valor > 2147483647LL + (negativo ? 1 : 0)) {
        return std::nullopt;
    }
    // The sign is applied while the value is still a long long, because 2147483648 does not fit an
    // int until it is negated.
    return static_cast<int>(negativo ? -valor : valor);
}

int inteiroObrigatorio(std::string_view texto, std::string_view campo) {
    const auto valor = inteiroOpcional(texto);
    if (!valor) {
        throw std::invalid_argument(
            fmt::format("'{}' não é um valor inteiro válido (campo {}).", texto, campo));
    }
    return *valor;
}

platform::TDateTime dataComHora(const db::ResultSet& linha, std::string_view colunaData,
                                std::string_view hora, std::string_view campoHora) {
    // The date is checked before the time, so when both are bad the message names the date column.
    const auto data = linha.date(colunaData);
    if (!data) {
        throw std::invalid_argument(
            fmt::format("O campo {} não contém uma data válida.", colunaData));
    }
    const auto horaDoDia = lerHora(hora);
    if (!horaDoDia) {
        throw std::invalid_argument(
            fmt::format("'{}' não é uma hora válida (campo {}).", hora, campoHora));
    }
    return platform::encodeDateTime({data->year, data->month, data->day, horaDoDia->hora,
                                     horaDoDia->minuto, horaDoDia->segundo});
}

platform::TDateTime dataOuZero(const db::ResultSet& linha, std::string_view colunaData) {
    const auto data = linha.date(colunaData);
    // Unlike dataComHora, a missing date raises no error here; it becomes 0.0.
    return data ? platform::encodeDateTime({data->year, data->month, data->day}) : 0.0;
}

}  // namespace cte::builders
