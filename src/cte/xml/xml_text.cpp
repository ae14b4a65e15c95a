// Text clean-up for XML: trimming, accent removal, escaping, decoding, character counts.
#include "cte/xml/xml_text.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/code_page.h"

namespace cte::xml {

namespace {

// Length of the valid UTF-8 sequence starting at `pos`, or 0 when the byte starts none
// (stray continuation, overlong form, surrogate, beyond U+10FFFF, cut short).
std::size_t sequenciaUtf8(std::string_view texto, std::size_t pos, char32_t& codigo) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(texto[i]); };
    const unsigned char primeiro = byte(pos);
    if (primeiro < 0x80) {
        codigo = primeiro;
        return 1;
    }
    std::size_t tamanho = 0;
    char32_t minimo = 0;
    if ((primeiro & 0xE0) == 0xC0) {
        tamanho = 2;
        codigo = primeiro & 0x1F;
        minimo = 0x80;
    } else if ((primeiro & 0xF0) == 0xE0) {
        tamanho = 3;
        codigo = primeiro & 0x0F;
        minimo = 0x800;
    } else if ((primeiro & 0xF8) == 0xF0) {
        tamanho = 4;
        codigo = primeiro & 0x07;
        minimo = 0x10000;
    } else {
        return 0;
    }
    if (pos + tamanho > texto.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < tamanho; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80) {
            return 0;
        }
        codigo = (codigo << 6) | (byte(pos + i) & 0x3F);
    }
    if (codigo < minimo || codigo > 0x10FFFF || (codigo >= 0xD800 && codigo <= 0xDFFF)) {
        return 0;
    }
    return tamanho;
}

// Accent-free stand-in of each Windows-1252 byte from 0xC0 on; 0 for none.
constexpr std::array<char, 64> kSemAcento = {
    'A', 'A', 'A', 'A', 'A', 'A', 'A', 'C', 'E', 'E', 'E', 'E', 'I', 'I', 'I', 'I',  // C0-CF
    'D', 'N', 'O', 'O', 'O', 'O', 'O', 'x', '0', 'U', 'U', 'U', 'U', 'Y', 'b', 'B',  // D0-DF
    'a', 'a', 'a', 'a', 'a', 'a', 'a', 'c', 'e', 'e', 'e', 'e', 'i', 'i', 'i', 'i',  // E0-EF
    'o', 'n', 'o', 'o', 'o', 'o', 'o', '/', '0', 'u', 'u', 'u', 'u', 'y', 'b', 'y',  // F0-FF
};

// Backspace, allowed by the old rule, is not an XML character: it becomes a space too.
char caractereSemAcento(unsigned char byte) {
    if (byte == '\n' || byte == '\r' || (byte >= 32 && byte <= 126)) {
        return static_cast<char>(byte);
    }
    if (byte >= 0xC0) {
        return kSemAcento[byte - 0xC0];
    }
    return ' ';
}

// Controls XML does not allow become spaces; tab and line breaks stay.
char controleXML(unsigned char byte) {
    const bool proibido = byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r';
    return proibido ? ' ' : static_cast<char>(byte);
}

// Printable ASCII that needs no escaping: most values are made of it alone.
constexpr std::array<bool, 256> kLiterais = [] {
    std::array<bool, 256> literais{};
    for (int byte = '!'; byte <= '~'; ++byte) {
        literais[static_cast<std::size_t>(byte)] = true;
    }
    for (const char especial : {'&', '<', '>', '"', '\''}) {
        literais[static_cast<unsigned char>(especial)] = false;
    }
    return literais;
}();

// A value that comes out exactly as it goes in: literals and single inner spaces.
bool saiComoEntra(std::string_view texto, bool retirarEspacos) {
    if (texto.empty() || texto.front() == ' ' || texto.back() == ' ') {
        return false;
    }
    bool anteriorEspaco = false;
    for (const char c : texto) {
        if (kLiterais[static_cast<unsigned char>(c)]) {
            anteriorEspaco = false;
        } else if (c == ' ' && !(anteriorEspaco && retirarEspacos)) {
            anteriorEspaco = true;
        } else {
            return false;
        }
    }
    return true;
}

// Escapes, collapses spaces and turns line breaks into ";" while appending; `concluir`
// trims what was appended.
class SaidaTextoXML {
  public:
    SaidaTextoXML(std::string& destino, bool retirarEspacos)
        : destino_(destino), inicio_(destino.size()), retirarEspacos_(retirarEspacos) {}

    void caractere(char c) {
        const bool aposCR = aposCR_;
        aposCR_ = false;
        switch (c) {
            case '&':
                destino_.append("&amp;");
                break;
            case '<':
                destino_.append("&lt;");
                break;
            case '>':
                destino_.append("&gt;");
                break;
            case '"':
                destino_.append("&quot;");
                break;
            case '\'':
                destino_.append("&#39;");
                break;
            case ' ':
                if (!(retirarEspacos_ && destino_.size() > inicio_ && destino_.back() == ' ')) {
                    destino_ += ' ';
                }
                break;
            case '\r':
                destino_ += ';';
                aposCR_ = true;
                break;
            case '\n':
                if (!aposCR) {
                    destino_ += ';';
                }
                break;
            default:
                destino_ += c;
        }
    }

    // A multi-byte character kept as it is.
    void sequencia(std::string_view bytes) {
        aposCR_ = false;
        destino_.append(bytes);
    }

    void concluir() {
        std::size_t primeiro = inicio_;
        while (primeiro < destino_.size() &&
               static_cast<unsigned char>(destino_[primeiro]) <= ' ') {
            ++primeiro;
        }
        destino_.erase(inicio_, primeiro - inicio_);
        while (destino_.size() > inicio_ && static_cast<unsigned char>(destino_.back()) <= ' ') {
            destino_.pop_back();
        }
    }

  private:
    std::string& destino_;
    std::size_t inicio_;
    bool retirarEspacos_;
    bool aposCR_ = false;
};

// Non-ASCII runs go through Windows-1252 and lose their accents; ASCII bytes are the same in
// both encodings, and an invalid byte never swallows the ASCII byte after it.
void acrescentarSemAcentos(SaidaTextoXML& saida, std::string_view texto) {
    for (std::size_t pos = 0; pos < texto.size();) {
        const auto byte = static_cast<unsigned char>(texto[pos]);
        if (byte < 0x80) {
            saida.caractere(caractereSemAcento(byte));
            ++pos;
            continue;
        }
        std::size_t fim = pos + 1;
        while (fim < texto.size() && static_cast<unsigned char>(texto[fim]) >= 0x80) {
            ++fim;
        }
        const std::string bytes1252 =
            platform::fromUtf8(texto.substr(pos, fim - pos), platform::CodePage::Windows1252, '?');
        for (const char c : bytes1252) {
            saida.caractere(caractereSemAcento(static_cast<unsigned char>(c)));
        }
        pos = fim;
    }
}

// Keeps the characters, replacing what would make the document ill-formed.
void acrescentarMantendoCaracteres(SaidaTextoXML& saida, std::string_view texto) {
    for (std::size_t pos = 0; pos < texto.size();) {
        char32_t codigo = 0;
        const std::size_t tamanho = sequenciaUtf8(texto, pos, codigo);
        if (tamanho == 0) {
            saida.caractere('?');
            ++pos;
        } else if (tamanho == 1) {
            saida.caractere(controleXML(static_cast<unsigned char>(codigo)));
            ++pos;
        } else if (codigo == 0xFFFE || codigo == 0xFFFF) {
            saida.caractere('?');
            pos += tamanho;
        } else {
            saida.sequencia(texto.substr(pos, tamanho));
            pos += tamanho;
        }
    }
}

// The character a reference's digits name in `base` (16 or 10); none for an invalid one.
std::optional<char32_t> codigoReferencia(std::string_view digitos, int base) {
    if (digitos.empty() || digitos.size() > 7) {
        return std::nullopt;
    }
    char32_t codigo = 0;
    for (const char c : digitos) {
        int valor = 0;
        if (c >= '0' && c <= '9') {
            valor = c - '0';
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            valor = c - 'a' + 10;
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            valor = c - 'A' + 10;
        } else {
            return std::nullopt;
        }
        codigo = codigo * static_cast<char32_t>(base) + static_cast<char32_t>(valor);
    }
    if (codigo == 0 || codigo > 0x10FFFF || (codigo >= 0xD800 && codigo <= 0xDFFF)) {
        return std::nullopt;
    }
    return codigo;
}

struct Entidade {
    std::string_view nome;
    std::string_view texto;
};

constexpr std::array<Entidade, 5> kEntidadesXML = {{
    {"&amp;", "&"},
    {"&lt;", "<"},
    {"&gt;", ">"},
    {"&quot;", "\""},
    {"&#39;", "'"},
}};

constexpr std::array<Entidade, 26> kLetrasAcentuadas = {{
    {"&aacute;", "á"}, {"&Aacute;", "Á"}, {"&agrave;", "à"}, {"&Agrave;", "À"}, {"&acirc;", "â"},
    {"&Acirc;", "Â"},  {"&atilde;", "ã"}, {"&Atilde;", "Ã"}, {"&eacute;", "é"}, {"&Eacute;", "É"},
    {"&ecirc;", "ê"},  {"&Ecirc;", "Ê"},  {"&iacute;", "í"}, {"&Iacute;", "Í"}, {"&oacute;", "ó"},
    {"&Oacute;", "Ó"}, {"&ocirc;", "ô"},  {"&Ocirc;", "Ô"},  {"&otilde;", "õ"}, {"&Otilde;", "Õ"},
    {"&uacute;", "ú"}, {"&Uacute;", "Ú"}, {"&uuml;", "ü"},   {"&Uuml;", "Ü"},   {"&ccedil;", "ç"},
    {"&Ccedil;", "Ç"},
}};

// "&#x" + hexadecimal digits + ";" or "&#" + decimal digits + ";": the character and the
// length of the reference.
std::optional<std::pair<char32_t, std::size_t>> referenciaNumerica(std::string_view resto) {
    const bool hexadecimal = resto.starts_with("&#x");
    if (!hexadecimal && !resto.starts_with("&#")) {
        return std::nullopt;
    }
    const std::size_t inicio = hexadecimal ? 3 : 2;
    // Look no further than a few digits, or a long run of "&#" would be scanned again and again.
    const std::size_t fim = resto.substr(0, 11).find(';');
    if (fim == std::string_view::npos || fim < inicio) {
        return std::nullopt;
    }
    if (const auto codigo =
            codigoReferencia(resto.substr(inicio, fim - inicio), hexadecimal ? 16 : 10)) {
        return std::pair{*codigo, fim + 1};
    }
    return std::nullopt;
}

// One pass: replaced text is never looked at again.
std::string decodificar(std::string_view texto, bool documento) {
    std::string resultado;
    resultado.reserve(texto.size());
    std::size_t pos = 0;
    while (pos < texto.size()) {
        const std::size_t amp = texto.find('&', pos);
        if (amp == std::string_view::npos) {
            resultado.append(texto.substr(pos));
            break;
        }
        resultado.append(texto.substr(pos, amp - pos));
        const std::string_view resto = texto.substr(amp);
        pos = amp + 1;
        const Entidade* encontrada = nullptr;
        for (const auto& entidade : kEntidadesXML) {
            if (resto.starts_with(entidade.nome)) {
                encontrada = &entidade;
            }
        }
        for (const auto& entidade : kLetrasAcentuadas) {
            if (documento && resto.starts_with(entidade.nome)) {
                encontrada = &entidade;
            }
        }
        if (encontrada != nullptr) {
            resultado.append(encontrada->texto);
            pos = amp + encontrada->nome.size();
        } else if (const auto referencia = referenciaNumerica(resto); referencia && !documento) {
            AcrescentarUtf8(resultado, referencia->first);
            pos = amp + referencia->second;
        } else {
            resultado += '&';
        }
    }
    return resultado;
}

}  // namespace

std::size_t ProcurarSemCaixa(std::string_view texto, std::string_view alvo, std::size_t desde) {
    if (alvo.empty() || desde > texto.size()) {
        return std::string_view::npos;
    }
    const auto minuscula = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
    };
    const auto iguais = [&](std::size_t pos) {
        for (std::size_t i = 0; i < alvo.size(); ++i) {
            if (minuscula(texto[pos + i]) != minuscula(alvo[i])) {
                return false;
            }
        }
        return true;
    };
    // Targets usually start with markup ('<'), whose candidates memchr finds.
    const char primeiro = alvo.front();
    const bool letra = minuscula(primeiro) >= 'a' && minuscula(primeiro) <= 'z';
    for (std::size_t pos = desde; texto.size() - pos >= alvo.size(); ++pos) {
        if (!letra) {
            pos = texto.find(primeiro, pos);
            if (pos == std::string_view::npos || texto.size() - pos < alvo.size()) {
                break;
            }
        }
        if (iguais(pos)) {
            return pos;
        }
    }
    return std::string_view::npos;
}

std::string_view Aparar(std::string_view texto) {
    while (!texto.empty() && static_cast<unsigned char>(texto.front()) <= ' ') {
        texto.remove_prefix(1);
    }
    while (!texto.empty() && static_cast<unsigned char>(texto.back()) <= ' ') {
        texto.remove_suffix(1);
    }
    return texto;
}

std::size_t ContarCaracteres(std::string_view utf8) {
    // ASCII is counted eight bytes at a time, up to the first byte with the high bit set.
    std::size_t pos = 0;
    for (std::uint64_t bloco = 0; pos + sizeof bloco <= utf8.size(); pos += sizeof bloco) {
        std::memcpy(&bloco, utf8.data() + pos, sizeof bloco);
        if ((bloco & 0x8080808080808080ULL) != 0) {
            break;
        }
    }
    while (pos < utf8.size() && static_cast<unsigned char>(utf8[pos]) < 0x80) {
        ++pos;
    }
    std::size_t caracteres = pos;
    for (; pos < utf8.size(); ++caracteres) {
        char32_t codigo = 0;
        const std::size_t tamanho = sequenciaUtf8(utf8, pos, codigo);
        pos += tamanho == 0 ? 1 : tamanho;
    }
    return caracteres;
}

void AcrescentarUtf8(std::string& destino, char32_t codigo) {
    if (codigo < 0x80) {
        destino += static_cast<char>(codigo);
    } else if (codigo < 0x800) {
        destino += static_cast<char>(0xC0 | (codigo >> 6));
        destino += static_cast<char>(0x80 | (codigo & 0x3F));
    } else if (codigo < 0x10000) {
        destino += static_cast<char>(0xE0 | (codigo >> 12));
        destino += static_cast<char>(0x80 | ((codigo >> 6) & 0x3F));
        destino += static_cast<char>(0x80 | (codigo & 0x3F));
    } else {
        destino += static_cast<char>(0xF0 | (codigo >> 18));
        destino += static_cast<char>(0x80 | ((codigo >> 12) & 0x3F));
        destino += static_cast<char>(0x80 | ((codigo >> 6) & 0x3F));
        destino += static_cast<char>(0x80 | (codigo & 0x3F));
    }
}

void AcrescentarTextoXML(std::string& destino, std::string_view texto, bool retirarAcentos,
                         bool retirarEspacos) {
    if (saiComoEntra(texto, retirarEspacos)) {
        destino.append(texto);
        return;
    }
    SaidaTextoXML saida(destino, retirarEspacos);
    if (retirarAcentos) {
        acrescentarSemAcentos(saida, texto);
    } else {
        acrescentarMantendoCaracteres(saida, texto);
    }
    saida.concluir();
}

std::string ProcessarTextoXML(std::string_view texto, bool retirarAcentos, bool retirarEspacos) {
    std::string resultado;
    AcrescentarTextoXML(resultado, texto, retirarAcentos, retirarEspacos);
    return resultado;
}

std::string EscaparMarcacao(std::string_view texto) {
    std::string escapado;
    escapado.reserve(texto.size());
    for (const char c : texto) {
        switch (c) {
            case '&':
                escapado += "&amp;";
                break;
            case '<':
                escapado += "&lt;";
                break;
            case '>':
                escapado += "&gt;";
                break;
            default:
                escapado += c;
        }
    }
    return escapado;
}

std::string DecodificarEntidades(std::string_view texto) {
    // Most values hold no reference at all.
    if (texto.find('&') == std::string_view::npos) {
        return std::string(Aparar(texto));
    }
    return std::string(Aparar(decodificar(texto, false)));
}

std::string DecodificarEntidadesDocumento(std::string_view texto) {
    return decodificar(texto, true);
}

}  // namespace cte::xml
