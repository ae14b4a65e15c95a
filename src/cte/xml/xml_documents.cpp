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
    std::string_view fechamento;
    std::array<std::string_view, 2> processados;
};

constexpr TiposDocumento kCTe{"</CTe>", {"</cteProc>", "</procCTe>"}};
constexpr TiposDocumento kCTeOS{"</CTeOS>", {"</cteOSProc>", "</procCTeOS>"}};

// Where the first document of `texto` ends.
std::size_t fimDoDocumento(std::string_view texto, std::size_t fimProprio,
                           const TiposDocumento& tipos) {
    for (const std::string_view processado : tipos.processados) {
        const std::size_t pos = texto.find(processado);
        if (pos == npos) {
            continue;
        }
        const bool envolveSoEste =
            pos >= fimProprio &&
            texto.substr(fimProprio, pos - fimProprio).find(tipos.fechamento) == npos;
        return envolveSoEste ? pos + processado.size() : fimProprio;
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
    const TiposDocumento& tipos = texto.find(kCTeOS.fechamento) != npos ? kCTeOS : kCTe;
    std::vector<std::string> documentos;
    std::string_view resto = texto;
    for (std::size_t pos = resto.find(tipos.fechamento); pos != npos;
         pos = resto.find(tipos.fechamento)) {
        const std::size_t fim = fimDoDocumento(resto, pos + tipos.fechamento.size(), tipos);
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
    if (minusculas(documento).find("<signature") != npos) {
        carregado.XMLAssinado = carregado.XMLOriginal;
    }
    carregado.textoLeitor = DecodificarEntidadesDocumento(documento);
    return carregado;
}

}  // namespace cte::xml
