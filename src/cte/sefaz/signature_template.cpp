// Prepares texts for signing: the signature template, its place, and clean-up after.
#include "cte/sefaz/signature_template.h"

#include "cte/xml/dfe_exception.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

namespace cte::sefaz {

namespace {

struct Algoritmos {
    const char* assinatura;
    const char* resumo;
};

Algoritmos algoritmos(SSLDgst digest) {
    switch (digest) {
        case SSLDgst::dgstSHA256:
            return {"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256",
                    "http://www.w3.org/2001/04/xmlenc#sha256"};
        case SSLDgst::dgstSHA512:
            return {"http://www.w3.org/2001/04/xmldsig-more#rsa-sha512",
                    "http://www.w3.org/2001/04/xmlenc#sha512"};
        case SSLDgst::dgstSHA1:
            break;
    }
    return {"http://www.w3.org/2000/09/xmldsig#rsa-sha1", "http://www.w3.org/2000/09/xmldsig#sha1"};
}

std::string minusculas(std::string_view texto) {
    std::string saida(texto);
    std::transform(saida.begin(), saida.end(), saida.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return saida;
}

bool declaraUTF8(std::string_view declaracao) {
    const std::string texto = minusculas(declaracao);
    const auto encoding = texto.find("encoding");
    return encoding != std::string::npos && texto.find("utf-8", encoding) != std::string::npos;
}

void removerQuebras(std::string& texto) {
    std::erase_if(texto, [](char c) { return c == '\r' || c == '\n'; });
}

// Keeps the text up to the first "<X509Certificate>" and from the last one on.
void manterUltimoCertificado(std::string& texto) {
    constexpr std::string_view marca = "<X509Certificate>";
    const auto primeiro = texto.find(marca);
    const auto ultimo = texto.rfind(marca);
    if (primeiro != std::string::npos && ultimo != primeiro) {
        texto.erase(primeiro, ultimo - primeiro);
    }
}

void colocarCertificado(std::string& texto, std::string_view certificado) {
    const std::string dados =
        fmt::format("<X509Data><X509Certificate>{}</X509Certificate></X509Data>", certificado);
    const auto inicioDados = texto.rfind("<X509Data>");
    const auto fimDados =
        texto.find("</X509Data>", inicioDados == std::string::npos ? 0 : inicioDados);
    if (inicioDados != std::string::npos && fimDados != std::string::npos) {
        texto.replace(inicioDados, fimDados + std::string_view("</X509Data>").size() - inicioDados,
                      dados);
        return;
    }
    const auto inicioKeyInfo = texto.rfind("<KeyInfo>");
    const auto fimKeyInfo =
        texto.find("</KeyInfo>", inicioKeyInfo == std::string::npos ? 0 : inicioKeyInfo);
    if (inicioKeyInfo != std::string::npos && fimKeyInfo != std::string::npos) {
        const auto conteudo = inicioKeyInfo + std::string_view("<KeyInfo>").size();
        texto.replace(conteudo, fimKeyInfo - conteudo, dados);
    }
}

void removerEspacosDosValores(std::string& texto) {
    const auto inicio = texto.rfind("<SignatureValue>");
    if (inicio == std::string::npos) {
        return;
    }
    const auto fim = texto.find("</KeyInfo>", inicio);
    const auto limite = fim == std::string::npos ? texto.size() : fim;
    const auto novoFim = std::remove(texto.begin() + static_cast<std::ptrdiff_t>(inicio),
                                     texto.begin() + static_cast<std::ptrdiff_t>(limite), ' ');
    texto.erase(novoFim, texto.begin() + static_cast<std::ptrdiff_t>(limite));
}

}  // namespace

std::string ModeloAssinatura(std::string_view id, SSLDgst digest) {
    const Algoritmos alg = algoritmos(digest);
    return fmt::format(
        "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
        "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\" />"
        "<SignatureMethod Algorithm=\"{}\" /><Reference URI=\"{}\"><Transforms>"
        "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\" />"
        "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\" />"
        "</Transforms><DigestMethod Algorithm=\"{}\" /><DigestValue></DigestValue></Reference>"
        "</SignedInfo><SignatureValue></SignatureValue><KeyInfo><X509Data><X509Certificate>"
        "</X509Certificate></X509Data></KeyInfo></Signature>",
        alg.assinatura, id.empty() ? std::string() : "#" + std::string(id), alg.resumo);
}

std::string PrimeiroId(std::string_view xml, std::string_view atributoId) {
    const std::string procurado = std::string(atributoId) + "=";
    for (auto pos = xml.find(procurado); pos != std::string_view::npos;
         pos = xml.find(procurado, pos + 1)) {
        // A whole attribute name only: "xId=" or "cteId=" are not it.
        if (pos == 0 || !std::isspace(static_cast<unsigned char>(xml[pos - 1]))) {
            continue;
        }
        const auto aspas = pos + procurado.size();
        if (aspas >= xml.size() || (xml[aspas] != '"' && xml[aspas] != '\'')) {
            throw xml::DFeException("Não encontrei inicio do URI: aspas inicial");
        }
        const auto fim = xml.find(xml[aspas], aspas + 1);
        if (fim == std::string_view::npos) {
            throw xml::DFeException("Não encontrei inicio do URI: aspas final");
        }
        return std::string(xml.substr(aspas + 1, fim - aspas - 1));
    }
    return {};
}

std::string InserirModeloAssinatura(std::string_view xml, std::string_view elementoDocumento,
                                    SSLDgst digest, std::string_view atributoId) {
    const std::string fechamento = "</" + std::string(elementoDocumento) + ">";
    const auto posicao = xml.rfind(fechamento);
    if (posicao == std::string_view::npos) {
        throw xml::DFeException("Não encontrei final do elemento: " + fechamento);
    }
    std::string texto(xml.substr(0, posicao));
    texto += ModeloAssinatura(PrimeiroId(xml, atributoId), digest);
    texto += xml.substr(posicao);
    return texto;
}

bool ContemAssinatura(std::string_view xml) {
    return minusculas(xml).find("<signature") != std::string::npos;
}

std::string NormalizarTextoParaAssinatura(std::string_view xml) {
    std::string texto(xml);
    if (texto.starts_with("<?xml")) {
        const auto fim = texto.find("?>");
        if (fim != std::string::npos && !declaraUTF8(std::string_view(texto).substr(0, fim))) {
            texto.erase(0, fim + 2);
        }
    }
    removerQuebras(texto);
    return texto;
}

std::string LimparTextoAssinado(std::string_view xml, std::optional<std::string_view> certificado) {
    std::string texto = NormalizarTextoParaAssinatura(xml);
    manterUltimoCertificado(texto);
    if (certificado) {
        colocarCertificado(texto, *certificado);
    }
    removerEspacosDosValores(texto);
    return texto;
}

}  // namespace cte::sefaz
