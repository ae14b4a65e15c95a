// Decides whether a CT-e's mail may go to an address, and words the refusal.
#include "cte/builders/verificacao_email.h"

#include "cte/builders/campos_linha.h"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

namespace cte::builders {

namespace {

struct Caractere {
    char32_t codigo;
    std::string texto;  // its UTF-8 bytes
};

// Code points of a UTF-8 text, ASCII letters lowered; a byte that starts no valid sequence
// is a character of its own.
std::vector<Caractere> caracteresMinusculos(std::string_view texto) {
    std::vector<Caractere> caracteres;
    std::size_t i = 0;
    while (i < texto.size()) {
        const auto byte = static_cast<unsigned char>(texto[i]);
        std::size_t tamanho = byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
        char32_t codigo = byte < 0x80    ? byte
                          : tamanho == 2 ? byte & 0x1F
                          : tamanho == 3 ? byte & 0x0F
                                         : byte & 0x07;
        bool valido = byte < 0x80 || (byte >= 0xC2 && byte <= 0xF4);
        for (std::size_t k = 1; valido && k < tamanho; ++k) {
            const auto seguinte =
                i + k < texto.size() ? static_cast<unsigned char>(texto[i + k]) : 0;
            valido = (seguinte & 0xC0) == 0x80;
            codigo = (codigo << 6) | (seguinte & 0x3F);
        }
        if (!valido) {
            tamanho = 1;
            codigo = 0xFFFD;
        }
        std::string bytes(texto.substr(i, tamanho));
        if (codigo >= 'A' && codigo <= 'Z') {
            codigo += 'a' - 'A';
            bytes[0] = static_cast<char>(codigo);
        }
        caracteres.push_back({codigo, std::move(bytes)});
        i += tamanho;
    }
    return caracteres;
}

bool ehLetraOuDigito(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Characters an address may not hold: blank and ASCII punctuation (but - . @ _ and the
// apostrophe), DEL, Latin-1 symbols and letters, and the Windows-1252 extras.
bool recusado(char32_t c) {
    if (c >= 0x20 && c <= 0x7E) {
        return !ehLetraOuDigito(c) && c != '-' && c != '.' && c != '@' && c != '_' && c != '\'';
    }
    if (c == 0x7F || (c >= 0xA1 && c <= 0xFF)) {
        return true;
    }
    constexpr char32_t extras[] = {U'Œ', U'œ', U'Š', U'š', U'Ÿ', U'Ž', U'ž', U'ƒ',
                                   U'ˆ', U'˜', U'‘', U'’', U'“', U'”', U'„', U'†',
                                   U'‡', U'•', U'…', U'‰', U'‹', U'›', U'€', U'™'};
    return std::find(std::begin(extras), std::end(extras), c) != std::end(extras);
}

bool finalAceito(char32_t c) {
    return c == '@' || c == '-' || c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z');
}

}  // namespace

ResultadoEmail verificarEmail(std::string_view endereco) {
    ResultadoEmail resultado;
    if (emBranco(endereco)) {
        return resultado;
    }
    const std::vector<Caractere> caracteres = caracteresMinusculos(endereco);
    if (!finalAceito(caracteres.back().codigo)) {
        // Blame the last character: it is the one refused.
        resultado.posicao = caracteres.size();
        resultado.caractere = caracteres.back().texto;
        return resultado;
    }
    for (std::size_t i = 0; i < caracteres.size(); ++i) {
        resultado.posicao = i + 1;
        resultado.caractere = caracteres[i].texto;
        if (recusado(caracteres[i].codigo)) {
            return resultado;
        }
    }
    const std::size_t arroba = endereco.find('@');
    if (arroba == std::string_view::npos) {
        return resultado;
    }
    const std::string_view dominio = endereco.substr(arroba + 1);
    resultado.aceito = dominio.find('.') != std::string_view::npos && dominio.size() >= 2;
    return resultado;
}

std::string mensagemEmailInvalido(std::string_view endereco, const ResultadoEmail& resultado) {
    return fmt::format(
        " \rEmail {} inválido. Caracter inválido :({}º) =  {}\r\n Não foi póssivel enviar por "
        "email",
        endereco, resultado.posicao, resultado.caractere);
}

}  // namespace cte::builders
