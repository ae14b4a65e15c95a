// Puts the markup of a text into the one form the tolerant scanner looks for.
#include "cte/xml/xml_reader_markup.h"

#include <array>
#include <utility>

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
    // The usual tag holds no quote: its end is the first ">".
    const std::size_t fecha = texto.find('>', inicio + 1);
    if (fecha == npos) {
        return npos;
    }
    const std::string_view dentro = texto.substr(inicio + 1, fecha - inicio - 1);
    if (dentro.find_first_of("<\"'") == npos) {
        return fecha;
    }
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

enum class NaTagSimples : unsigned char { nome, fim, outra };

// What each character is inside a plain tag: most belong to its name, '>' ends it, and
// blanks, '/', ':', quotes, '<', '!' and '?' make it a tag of another kind.
constexpr auto kNaTagSimples = [] {
    std::array<NaTagSimples, 256> tabela{};
    for (const unsigned char c : std::string_view(" \t\r\n/:<\"'!?")) {
        tabela[c] = NaTagSimples::outra;
    }
    tabela['>'] = NaTagSimples::fim;
    return tabela;
}();

// Where "<nome>" or "</nome>" that opens at `inicio` ends, when it is that plain (most tags
// are); npos for anything else.
std::size_t fimDeTagSimples(std::string_view texto, std::size_t inicio) {
    std::size_t i = inicio + 1;
    if (i < texto.size() && texto[i] == '/') {
        ++i;
    }
    const std::size_t nome = i;
    for (; i < texto.size(); ++i) {
        switch (kNaTagSimples[static_cast<unsigned char>(texto[i])]) {
            case NaTagSimples::nome:
                continue;
            case NaTagSimples::fim:
                return i > nome ? i : npos;
            case NaTagSimples::outra:
                return npos;
        }
    }
    return npos;
}

// The tag is written as normalizarTag would write it: no blank after "<" or "</", a name
// without prefix, one space before the first attribute, no blank before ">" or "/>".
bool jaNormal(std::string_view tag) {
    std::size_t i = tag[1] == '/' ? 2 : 1;
    if (i >= tag.size() || branco(tag[i])) {
        return false;
    }
    while (i < tag.size() && !branco(tag[i]) && tag[i] != '/' && tag[i] != '>') {
        if (tag[i] == ':') {
            return false;
        }
        ++i;
    }
    if (branco(tag[i]) && (tag[i] != ' ' || branco(tag[i + 1]))) {
        return false;
    }
    const std::size_t ultimo = tag.size() - 2;  // before ">"
    const std::size_t antes = tag[ultimo] == '/' ? ultimo - 1 : ultimo;
    return !branco(tag[antes]) && !(tag[ultimo] == '/' && tag[1] == '/');
}

// Whether the tag is an element tag whose name (prefix included) is made of XML name characters:
// only those are normalised. Declarations, processing instructions, comment-like markup ("<!",
// "<?", also after blanks, which normalising would join into a new opener) and anything with an
// odd name are left as they are.
bool elementoNormalizavel(std::string_view tag) {
    std::size_t i = 1;
    if (i < tag.size() && tag[i] == '/') {
        ++i;
    }
    while (i < tag.size() && branco(tag[i])) {
        ++i;
    }
    const auto letra = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    };
    const auto doNome = [&letra](char c) {
        return letra(c) || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == ':';
    };
    if (i >= tag.size() || !(letra(tag[i]) || tag[i] == ':')) {
        return false;
    }
    std::size_t fim = i;
    while (fim < tag.size() && doNome(tag[fim])) {
        ++fim;
    }
    const std::string_view nome = tag.substr(i, fim - i);
    const std::size_t doisPontos = nome.rfind(':');
    const std::string_view local = doisPontos == npos ? nome : nome.substr(doisPontos + 1);
    return !local.empty() && letra(local.front()) &&
           (fim >= tag.size() || branco(tag[fim]) || tag[fim] == '/' || tag[fim] == '>');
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

// The normal form of `texto` (no byte-order mark in front) into `resultado`; false, and
// `resultado` untouched, when the text is already in it (nearly every document).
bool normalizar(std::string_view texto, std::string& resultado) {
    // Stretches already in the normal form are copied in one piece.
    std::size_t copiado = 0;
    const auto trocar = [&](std::size_t inicio, std::size_t fim) {
        if (resultado.empty()) {
            resultado.reserve(texto.size());
        }
        resultado.append(texto.substr(copiado, inicio - copiado));
        copiado = fim;
    };
    bool mudou = false;
    std::size_t pos = 0;
    while (pos < texto.size()) {
        const std::size_t abre = texto.find('<', pos);
        if (abre == npos) {
            break;
        }
        const std::string_view resto = texto.substr(abre);
        if (resto.starts_with("<![CDATA[")) {
            const std::size_t fim = resto.find("]]>");
            if (fim == npos) {
                break;
            }
            trocar(abre, abre + fim + 3);
            resultado += EscaparMarcacao(resto.substr(9, fim - 9));
            mudou = true;
            pos = abre + fim + 3;
            continue;
        }
        if (resto.starts_with("<!--")) {
            const std::size_t fim = resto.find("-->");
            trocar(abre, fim == npos ? texto.size() : abre + fim + 3);
            mudou = true;
            pos = fim == npos ? texto.size() : abre + fim + 3;
            continue;
        }
        if (const std::size_t fimSimples = fimDeTagSimples(texto, abre); fimSimples != npos) {
            pos = fimSimples + 1;  // "<nome>" or "</nome>": already in the normal form
            continue;
        }
        const std::size_t fim = fimDaTag(texto, abre);
        if (fim == npos) {
            pos = abre + 1;
            continue;
        }
        const std::string_view tag = texto.substr(abre, fim - abre + 1);
        if (elementoNormalizavel(tag) && !jaNormal(tag)) {
            trocar(abre, fim + 1);
            normalizarTag(resultado, tag);
            mudou = true;
        }
        pos = fim + 1;
    }
    if (mudou) {
        resultado.append(texto.substr(copiado));
    }
    return mudou;
}

// How many bytes of byte-order marks the text starts with.
std::size_t marcasDeOrdem(std::string_view texto) {
    std::size_t tamanho = 0;
    while (texto.substr(tamanho).starts_with("\xEF\xBB\xBF")) {
        tamanho += 3;
    }
    return tamanho;
}

}  // namespace

std::string NormalizarMarcacao(std::string_view texto) {
    texto.remove_prefix(marcasDeOrdem(texto));
    std::string resultado;
    if (!normalizar(texto, resultado)) {
        return std::string(texto);
    }
    return resultado;
}

void NormalizarMarcacaoNoTexto(std::string& texto) {
    const std::size_t marcas = marcasDeOrdem(texto);
    std::string resultado;
    if (normalizar(std::string_view(texto).substr(marcas), resultado)) {
        texto = std::move(resultado);
    } else {
        texto.erase(0, marcas);
    }
}

}  // namespace cte::xml
