// Splits a text into its CT-e documents and prepares each one for loading.
#include "cte/xml/xml_documents.h"

#include <algorithm>
#include <array>

#include "cte/xml/xml_text.h"
#include "platform/code_page.h"

namespace cte::xml {

namespace {

constexpr auto npos = std::string_view::npos;

std::string minusculas(std::string_view texto) {
    std::string resultado(texto);
    std::transform(resultado.begin(), resultado.end(), resultado.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
    });
    return resultado;
}

// The text without its leading "<?xml ... ?>" and the blanks after it, when it starts with one.
std::string_view semDeclaracao(std::string_view texto) {
    const std::string_view aparado = Aparar(texto);
    if (aparado.starts_with("<?xml")) {
        if (const std::size_t fim = aparado.find("?>"); fim != npos) {
            return Aparar(aparado.substr(fim + 2));
        }
    }
    return texto;
}

struct TiposDocumento {
    std::string_view documento;
    std::array<std::string_view, 2> processados;
};

constexpr TiposDocumento kCTe{"CTe", {"cteProc", "procCTe"}};
constexpr TiposDocumento kCTeOS{"CTeOS", {"cteOSProc", "procCTeOS"}};

// A closing tag found: where it starts and how long it is.
struct Fechamento {
    std::size_t pos = npos;
    std::size_t tamanho = 0;
    std::size_t fim() const { return pos + tamanho; }
};

// The first "</nome>" from `desde` on, or "</prefixo:nome>" as other writers put it.
Fechamento acharFechamento(std::string_view texto, std::string_view nome, std::size_t desde = 0) {
    const std::string alvo = std::string(nome) + ">";
    for (std::size_t pos = texto.find(alvo, desde); pos != npos; pos = texto.find(alvo, pos + 1)) {
        if (pos >= 2 && texto.substr(pos - 2, 2) == "</") {
            return {pos - 2, alvo.size() + 2};
        }
        if (pos == 0 || texto[pos - 1] != ':') {
            continue;
        }
        std::size_t inicio = pos - 1;
        while (inicio > 0 && texto[inicio - 1] != '/' && texto[inicio - 1] != '<' &&
               texto[inicio - 1] != '>' && static_cast<unsigned char>(texto[inicio - 1]) > ' ') {
            --inicio;
        }
        if (inicio >= 2 && inicio < pos - 1 && texto.substr(inicio - 2, 2) == "</") {
            return {inicio - 2, pos + alvo.size() - (inicio - 2)};
        }
    }
    return {};
}

// Where the first document of `texto` ends.
std::size_t fimDoDocumento(std::string_view texto, std::size_t fimProprio,
                           const TiposDocumento& tipos) {
    for (const std::string_view processado : tipos.processados) {
        const Fechamento wrapper = acharFechamento(texto, processado);
        if (wrapper.pos == npos) {
            continue;
        }
        const bool envolveSoEste =
            wrapper.pos >= fimProprio &&
            acharFechamento(texto.substr(0, wrapper.pos), tipos.documento, fimProprio).pos == npos;
        return envolveSoEste ? wrapper.fim() : fimProprio;
    }
    return fimProprio;
}

// A UTF-8 byte-order mark in front says only that the text is UTF-8; kept, it would end up
// after the declaration the document is given.
std::string_view semMarcaDeOrdem(std::string_view texto) {
    constexpr std::string_view kMarca = "\xEF\xBB\xBF";
    return texto.starts_with(kMarca) ? texto.substr(kMarca.size()) : texto;
}

}  // namespace

bool DeclaraUtf8(std::string_view texto) {
    return minusculas(texto.substr(0, 50)).find("encoding=\"utf-8\"") != npos;
}

std::vector<std::string> SepararDocumentos(std::string_view bytes) {
    bytes = semMarcaDeOrdem(bytes);
    std::string texto = platform::isValidUtf8(bytes)
                            ? std::string(bytes)
                            : platform::toUtf8(bytes, platform::CodePage::Windows1252);
    if (DeclaraUtf8(texto)) {
        texto = std::string(semDeclaracao(texto));
    }
    const TiposDocumento& tipos =
        acharFechamento(texto, kCTeOS.documento).pos != npos ? kCTeOS : kCTe;
    std::vector<std::string> documentos;
    std::string_view resto = texto;
    for (Fechamento proprio = acharFechamento(resto, tipos.documento); proprio.pos != npos;
         proprio = acharFechamento(resto, tipos.documento)) {
        const std::size_t fim = fimDoDocumento(resto, proprio.fim(), tipos);
        documentos.emplace_back(resto.substr(0, fim));
        resto = Aparar(resto.substr(fim));
    }
    return documentos;
}

DocumentoCarregado PrepararDocumento(std::string_view documento) {
    documento = semMarcaDeOrdem(documento);
    DocumentoCarregado carregado;
    carregado.XMLOriginal = DeclaraUtf8(documento) ? std::string(documento)
                                                   : std::string(kDeclaracaoUtf8) +
                                                         std::string(semDeclaracao(documento));
    if (ProcurarSemCaixa(documento, "<signature") != npos) {
        carregado.XMLAssinado = carregado.XMLOriginal;
    }
    carregado.textoLeitor = DecodificarEntidadesDocumento(documento);
    return carregado;
}

}  // namespace cte::xml
