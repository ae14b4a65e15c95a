// Starts xmlsec once and parses texts so that their Id references resolve.
#include "cte/sefaz/xmlsec_support.h"

#include "cte/xml/dfe_exception.h"

#include <libxml/parser.h>
#include <libxml/valid.h>
#include <xmlsec/base64.h>
#include <xmlsec/crypto.h>
#include <xmlsec/errors.h>
#include <xmlsec/xmlsec.h>

#include <mutex>
#include <string>

namespace cte::sefaz {

namespace {

void registrarIds(xmlDoc* doc, xmlNode* no, const xmlChar* atributoId) {
    for (; no != nullptr; no = no->next) {
        if (no->type != XML_ELEMENT_NODE) {
            continue;
        }
        if (xmlAttr* attr = xmlHasProp(no, atributoId)) {
            std::unique_ptr<xmlChar, decltype(xmlFree)> valor(
                xmlNodeListGetString(doc, attr->children, 1), xmlFree);
            if (valor && xmlGetID(doc, valor.get()) == nullptr) {
                xmlAddID(nullptr, doc, valor.get(), attr);
            }
        }
        registrarIds(doc, no->children, atributoId);
    }
}

}  // namespace

void IniciarXmlSec() {
    static std::once_flag feito;
    static bool pronto = false;
    std::call_once(feito, [] {
        xmlInitParser();
        pronto = xmlSecInit() >= 0 && xmlSecCheckVersion() == 1 &&
                 xmlSecCryptoAppInit(nullptr) >= 0 && xmlSecCryptoInit() >= 0;
        // One-line base64: a line break inside DigestValue would be signed, and the clean-up
        // that removes it would then break the signature.
        xmlSecBase64SetDefaultLineSize(0);
        // Failures reach the user as our own messages, not as library noise on stderr.
        xmlSecErrorsSetCallback(
            [](const char*, int, const char*, const char*, const char*, int, const char*) {});
    });
    if (!pronto) {
        throw xml::DFeException("Erro ao inicializar a biblioteca de assinatura XML (xmlsec)");
    }
}

DocXml LerDocumentoComIds(std::string_view xml, std::string_view atributoId) {
    DocXml doc(xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr,
                             XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (doc) {
        const std::string nome(atributoId);
        registrarIds(doc.get(), xmlDocGetRootElement(doc.get()),
                     reinterpret_cast<const xmlChar*>(nome.c_str()));
    }
    return doc;
}

}  // namespace cte::sefaz
