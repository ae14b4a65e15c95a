// The form of the data area: encoding, name spaces, prefixes, characters between tags.
#include "forma_mensagem.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace simulador {

namespace {

// Checks the form of a message by walking its XML tree and answers with one rejection code or
// nothing. examinar visits each element and only raises flags in a shared Faltas; the code is
// chosen after the whole walk, so the order of the tests, not the position in the message, decides
// which fault is reported. The overload for a separate document reuses the first one, then
// inspects the edges of the source text.
constexpr std::string_view kNsCTe = "http://www.portalfiscal.inf.br/cte";
constexpr std::string_view kNsAssinatura = "http://www.w3.org/2000/09/xmldsig#";

std::string_view texto(const xmlChar* valor) {
    return valor ? reinterpret_cast<const char*>(valor) : "";
}

bool temFilhoElemento(xmlNodePtr no) {
    for (xmlNodePtr f = no->children; f != nullptr; f = f->next)
        if (f->type == XML_ELEMENT_NODE)
            return true;
    return false;
}

// Text beside child elements is only ever formatting: the layouts have no mixed content.
bool textoEntreTags(xmlNodePtr no) {
    // In an element without child elements the text is its value, not formatting.
    if (!temFilhoElemento(no))
        return false;
    for (xmlNodePtr f = no->children; f != nullptr; f = f->next)
        if (f->type == XML_TEXT_NODE || f->type == XML_CDATA_SECTION_NODE)
            return true;
    return false;
}

struct Faltas {
    bool nameSpace = false;   // 598
    bool prefixo = false;     // 404
    bool formatacao = false;  // 599
};

// dentroDaAssinatura is passed by value, so it holds for the signature element and everything
// below it but not for its siblings.
void examinar(xmlNodePtr no, bool dentroDaAssinatura, Faltas& faltas) {
    const std::string_view ns = no->ns ? texto(no->ns->href) : "";
    dentroDaAssinatura = dentroDaAssinatura || ns == kNsAssinatura;
    // An element with no name space at all also fails this comparison.
    faltas.nameSpace |= ns != (dentroDaAssinatura ? kNsAssinatura : kNsCTe);
    // Declarations are judged even when no element uses them.
    for (xmlNsPtr d = no->nsDef; d != nullptr; d = d->next) {
        faltas.nameSpace |= texto(d->href) != kNsCTe && texto(d->href) != kNsAssinatura;
        faltas.prefixo |= d->prefix != nullptr;
    }
    // Catches a prefix declared further up, outside the elements walked here.
    faltas.prefixo |= no->ns != nullptr && no->ns->prefix != nullptr;
    for (xmlAttrPtr a = no->properties; a != nullptr; a = a->next)
        faltas.nameSpace |= a->ns != nullptr;
    faltas.formatacao |= textoEntreTags(no);
    for (xmlNodePtr f = no->children; f != nullptr; f = f->next)
        if (f->type == XML_ELEMENT_NODE)
            examinar(f, dentroDaAssinatura, faltas);
}

}  // namespace

std::optional<int> FalhaDeForma(xmlNodePtr dadosMsg, std::string_view codificacaoDeclarada) {
    std::string codificacao(codificacaoDeclarada);
    std::transform(codificacao.begin(), codificacao.end(), codificacao.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // The comparison is made in upper case, so "utf-8" passes, as does a message that declares no
    // encoding.
    if (!codificacao.empty() && codificacao != "UTF-8")
        return 402;
    Faltas faltas;
    for (xmlNodePtr f = dadosMsg->children; f != nullptr; f = f->next) {
        if (f->type == XML_ELEMENT_NODE)
            examinar(f, false, faltas);
        else if (f->type == XML_TEXT_NODE || f->type == XML_CDATA_SECTION_NODE)
            faltas.formatacao = true;  // before or after the message
    }
    // The order sets the priority: a prefixed element in a foreign name space gives 598, not 404.
    if (faltas.nameSpace)
        return 598;
    if (faltas.prefixo)
        return 404;
    if (faltas.formatacao)
        return 599;
    return std::nullopt;
}

std::optional<int> FalhaDeForma(const DocumentoXml& documento, std::string_view texto) {
    // libxml2 gives xmlDoc and xmlNode the same leading fields, children among them, so the
    // document can stand in for the parent and the root is examined as its child. The document
    // must have a root.
    xmlNodePtr no = reinterpret_cast<xmlNodePtr>(documento.raiz()->doc);
    if (auto falha = FalhaDeForma(no, documento.codificacaoDeclarada()))
        return falha;
    auto edicao = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    if (!texto.empty() && (edicao(texto.front()) || edicao(texto.back())))
        return 599;
    if (texto.starts_with("<?xml")) {
        const std::size_t fim = texto.find("?>");
        // fim + 2 is the first character after the declaration: with <?xml version="1.0"?> fim is
        // 19, and a line break at 21 gives 599.
        if (fim != std::string_view::npos && fim + 2 < texto.size() && edicao(texto[fim + 2]))
            return 599;
    }
    return std::nullopt;
}

}  // namespace simulador
