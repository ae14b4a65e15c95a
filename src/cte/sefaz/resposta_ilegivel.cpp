// Tells an answer that cannot be read, with what it held, instead of an empty failure.
#include "cte/sefaz/resposta_ilegivel.h"

#include <fmt/format.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace cte::sefaz {

namespace {

std::size_t tamanhoSequencia(unsigned char primeiro) {
    if (primeiro < 0x80)
        return 1;
    if ((primeiro & 0xE0) == 0xC0)
        return 2;
    if ((primeiro & 0xF0) == 0xE0)
        return 3;
    if ((primeiro & 0xF8) == 0xF0)
        return 4;
    return 1;  // a stray byte counts as one character
}

}  // namespace

std::string InicioDaResposta(std::string_view corpo, std::size_t limite) {
    std::string inicio;
    std::size_t caracteres = 0;
    for (std::size_t i = 0; i < corpo.size() && caracteres < limite; ++caracteres) {
        const auto byte = static_cast<unsigned char>(corpo[i]);
        const std::size_t tamanho = tamanhoSequencia(byte);
        if (i + tamanho > corpo.size())
            break;
        if (byte < 0x20 || byte == 0x7F)
            inicio += ' ';
        else
            inicio.append(corpo.substr(i, tamanho));
        i += tamanho;
    }
    return inicio;
}

std::string MensagemRespostaIlegivel(int statusHTTP, std::string_view causa,
                                     std::string_view corpo) {
    const std::string status = statusHTTP > 0 ? fmt::format(" (HTTP {})", statusHTTP) : "";
    const std::string inicio = corpo.empty() ? "(vazia)" : InicioDaResposta(corpo);
    return fmt::format("A resposta do servidor não pôde ser lida{}: {}.\r\nInício da resposta: {}",
                       status, causa, inicio);
}

std::string ProblemaEnvelopeResposta(std::string_view corpo) {
    // Blank lines some servers send before the document are no fault of the answer.
    corpo.remove_prefix(std::min(corpo.size(), corpo.find_first_not_of(" \t\r\n")));
    if (corpo.empty())
        return "a resposta veio vazia";
    if (corpo.size() > static_cast<std::size_t>(INT_MAX))
        return "a resposta é grande demais";
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> documento(
        xmlReadMemory(corpo.data(), static_cast<int>(corpo.size()), nullptr, nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
        xmlFreeDoc);
    if (!documento)
        return "não é um XML completo e bem formado (página HTML, corpo cortado?)";
    const xmlNode* raiz = xmlDocGetRootElement(documento.get());
    if (raiz == nullptr || xmlStrcmp(raiz->name, BAD_CAST "Envelope") != 0)
        return "não é um envelope SOAP";
    return {};
}

}  // namespace cte::sefaz
