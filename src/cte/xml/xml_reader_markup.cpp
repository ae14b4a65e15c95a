// Puts the markup of a text into the one form the tolerant scanner looks for.
#include "cte/xml/xml_reader_markup.h"

#include "cte/xml/xml_text.h"

namespace cte::xml {

namespace {

constexpr auto npos = std::string_view::npos;

bool branco(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Where the tag that opens at `inicio` closes ('>' outside quotes); npos when it never does or
// when another "<" comes first (no tag after all; well-formed values hold no "<").
std::size_t fimDaTag(std::string_view texto, std::size_t inicio) {
    char aspa = 0;
    for (std::size_t i = inicio + 1; i < texto.size(); ++i) {
        const char c = texto[i];
        if (c == '<') {
            return npos;
        }
        if (aspa != 0) {
            if (c == aspa) {
                aspa = 0;
            }
        } else if (c == '"' || c == '\'') {
            aspa = c;
        } else if (c == '>') {
            return i;
        }
    }
    return npos;
}

// One element tag, from "<" to ">" inclusive, written in the normal form.
void normalizarTag(std::string& destino, std::string_view tag) {
    std::string_view resto = tag.substr(1, tag.size() - 2);
    destino += '<';
    if (!resto.empty() && resto.front() == '/') {
        destino += '/';
        resto.remove_prefix(1);
    }
    while (!resto.empty() && branco(resto.front())) {
        resto.remove_prefix(1);
    }
    std::size_t fimNome = 0;
    while (fimNome < resto.size() && !branco(resto[fimNome]) && resto[fimNome] != '/') {
        ++fimNome;
    }
    std::string_view nome = resto.substr(0, fimNome);
    if (const std::size_t doisPontos = nome.rfind(':');
        doisPontos != npos && doisPontos + 1 < nome.size()) {
        nome.remove_prefix(doisPontos + 1);
    }
    destino.append(nome);
    resto.remove_prefix(fimNome);
    bool vazio = false;
    while (!resto.empty() && (branco(resto.back()) || resto.back() == '/')) {
        vazio = vazio || resto.back() == '/';
        resto.remove_suffix(1);
    }
    // Attributes keep their text; only the blanks before the first one become one space.
    std::size_t primeiro = 0;
    while (primeiro < resto.size() && branco(resto[primeiro])) {
        ++primeiro;
    }
    if (primeiro < resto.size()) {
        destino += ' ';
        destino.append(resto.substr(primeiro));
    }
    destino += vazio ? "/>" : ">";
}

}  // namespace

std::string NormalizarMarcacao(std::string_view texto) {
    if (texto.starts_with("\xEF\xBB\xBF")) {
        texto.remove_prefix(3);
    }
    std::string resultado;
    resultado.reserve(texto.size());
    std::size_t pos = 0;
    while (pos < texto.size()) {
        const std::size_t abre = texto.find('<', pos);
        if (abre == npos) {
            resultado.append(texto.substr(pos));
            break;
        }
        resultado.append(texto.substr(pos, abre - pos));
        const std::string_view resto = texto.substr(abre);
        if (resto.starts_with("<![CDATA[")) {
            const std::size_t fim = resto.find("]]>");
            if (fim == npos) {
                resultado.append(resto);
                break;
            }
            resultado += EscaparMarcacao(resto.substr(9, fim - 9));
            pos = abre + fim + 3;
            continue;
        }
        if (resto.starts_with("<!--")) {
            const std::size_t fim = resto.find("-->");
            if (fim == npos) {
                break;
            }
            pos = abre + fim + 3;
            continue;
        }
        const std::size_t fim = fimDaTag(texto, abre);
        if (fim == npos) {
            resultado += '<';
            pos = abre + 1;
            continue;
        }
        const std::string_view tag = texto.substr(abre, fim - abre + 1);
        if (tag.size() > 2 && (tag[1] == '?' || tag[1] == '!')) {
            resultado.append(tag);
        } else {
            normalizarTag(resultado, tag);
        }
        pos = fim + 1;
    }
    return resultado;
}

}  // namespace cte::xml
