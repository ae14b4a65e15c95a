// Requests parsed without ever throwing, read by local element names.
#include "documento_xml.h"

#include <libxml/parser.h>
#include <libxml/xmlsave.h>

#include <climits>

namespace simulador {

DocumentoXml::DocumentoXml(std::string_view texto) {
    if (texto.size() > static_cast<std::size_t>(INT_MAX))
        return;
    // The declared encoding is honoured, so a request that declares another one is read and
    // then refused for it.
    doc_.reset(xmlReadMemory(texto.data(), static_cast<int>(texto.size()), nullptr, nullptr,
                             XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
}

std::string DocumentoXml::codificacaoDeclarada() const {
    return doc_ && doc_->encoding ? reinterpret_cast<const char*>(doc_->encoding) : "";
}

std::string NomeLocal(xmlNodePtr no) {
    return no && no->name ? reinterpret_cast<const char*>(no->name) : "";
}

xmlNodePtr Procurar(xmlNodePtr no, std::string_view nome) {
    if (no == nullptr || no->type != XML_ELEMENT_NODE)
        return nullptr;
    if (NomeLocal(no) == nome)
        return no;
    for (xmlNodePtr filho = no->children; filho != nullptr; filho = filho->next)
        if (xmlNodePtr achado = Procurar(filho, nome))
            return achado;
    return nullptr;
}

std::vector<xmlNodePtr> Filhos(xmlNodePtr no, std::string_view nome) {
    std::vector<xmlNodePtr> filhos;
    for (xmlNodePtr f = no ? no->children : nullptr; f != nullptr; f = f->next)
        if (f->type == XML_ELEMENT_NODE && NomeLocal(f) == nome)
            filhos.push_back(f);
    return filhos;
}

xmlNodePtr PrimeiroFilhoElemento(xmlNodePtr no) {
    for (xmlNodePtr f = no ? no->children : nullptr; f != nullptr; f = f->next)
        if (f->type == XML_ELEMENT_NODE)
            return f;
    return nullptr;
}

std::string Texto(xmlNodePtr no, std::string_view nome) {
    xmlNodePtr achado = Procurar(no, nome);
    if (achado == nullptr)
        return "";
    xmlChar* conteudo = xmlNodeGetContent(achado);
    std::string texto = conteudo ? reinterpret_cast<const char*>(conteudo) : "";
    xmlFree(conteudo);
    return texto;
}

std::string Atributo(xmlNodePtr no, std::string_view nome) {
    if (no == nullptr)
        return "";
    xmlChar* valor = xmlGetProp(no, reinterpret_cast<const xmlChar*>(std::string(nome).c_str()));
    std::string texto = valor ? reinterpret_cast<const char*>(valor) : "";
    xmlFree(valor);
    return texto;
}

std::string Serializar(xmlNodePtr no) {
    xmlDocPtr copia = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    xmlNodePtr raiz = xmlDocCopyNode(no, copia, 1);
    xmlDocSetRootElement(copia, raiz);
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlSaveCtxtPtr ctx = xmlSaveToBuffer(buffer, "UTF-8", XML_SAVE_NO_DECL | XML_SAVE_AS_XML);
    xmlSaveTree(ctx, raiz);
    xmlSaveClose(ctx);
    std::string texto(reinterpret_cast<const char*>(xmlBufferContent(buffer)),
                      static_cast<std::size_t>(xmlBufferLength(buffer)));
    xmlBufferFree(buffer);
    xmlFreeDoc(copia);
    return texto;
}

std::string Escapar(std::string_view texto) {
    std::string saida;
    saida.reserve(texto.size());
    for (char c : texto) {
        switch (c) {
            case '&':
                saida += "&amp;";
                break;
            case '<':
                saida += "&lt;";
                break;
            case '>':
                saida += "&gt;";
                break;
            case '"':
                saida += "&quot;";
                break;
            default:
                saida += c;
        }
    }
    return saida;
}

}  // namespace simulador
