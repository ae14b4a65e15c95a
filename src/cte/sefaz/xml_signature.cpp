#include "cte/sefaz/xml_signature.h"

#include "cte/xml/dfe_exception.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/valid.h>
#include <xmlsec/base64.h>
#include <xmlsec/crypto.h>
#include <xmlsec/openssl/evp.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

#include <openssl/evp.h>

#include <memory>
#include <mutex>

namespace cte::sefaz {

namespace {

using xml::DFeException;

void iniciarXmlSec() {
    static std::once_flag feito;
    static bool pronto = false;
    std::call_once(feito, [] {
        xmlInitParser();
        pronto = xmlSecInit() >= 0 && xmlSecCheckVersion() == 1 &&
                 xmlSecCryptoAppInit(nullptr) >= 0 && xmlSecCryptoInit() >= 0;
        // One-line base64: a line break inside DigestValue would be signed, and the clean-up
        // that removes it would then break the signature.
        xmlSecBase64SetDefaultLineSize(0);
    });
    if (!pronto) {
        throw DFeException("Erro ao inicializar a biblioteca de assinatura XML (xmlsec)");
    }
}

struct LiberarDoc {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct LiberarContexto {
    void operator()(xmlSecDSigCtx* ctx) const { xmlSecDSigCtxDestroy(ctx); }
};

// The Id attributes become XML IDs, so "#id" references resolve without a DTD.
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

xmlSecKeyPtr chaveXmlSec(const Certificado& certificado) {
    EVP_PKEY_up_ref(certificado.chave());
    xmlSecKeyDataPtr dados = xmlSecOpenSSLEvpKeyAdopt(certificado.chave());
    if (dados == nullptr) {
        EVP_PKEY_free(certificado.chave());
        return nullptr;
    }
    xmlSecKeyPtr chave = xmlSecKeyCreate();
    if (chave == nullptr || xmlSecKeySetValue(chave, dados) < 0) {
        xmlSecKeyDataDestroy(dados);
        xmlSecKeyDestroy(chave);
        return nullptr;
    }
    return chave;
}

std::string conteudo(xmlNode* no) {
    std::string texto;
    if (no != nullptr) {
        if (xmlChar* valor = xmlNodeGetContent(no)) {
            texto = reinterpret_cast<const char*>(valor);
            xmlFree(valor);
        }
    }
    return texto;
}

// Where `<nome ...>` and its `</nome>` sit in the text, from `desde` on.
struct Trecho {
    std::size_t inicioConteudo;
    std::size_t fimConteudo;
};

std::optional<Trecho> elemento(std::string_view texto, std::string_view nome, std::size_t desde,
                               std::size_t ate) {
    const std::string abertura = "<" + std::string(nome);
    for (auto pos = texto.find(abertura, desde); pos < ate; pos = texto.find(abertura, pos + 1)) {
        const char depois = texto[pos + abertura.size()];
        if (depois != '>' && depois != ' ') {
            continue;  // "<SignatureValue" is not "<Signature"
        }
        const auto fimAbertura = texto.find('>', pos);
        const auto fechamento = texto.find("</" + std::string(nome) + ">", fimAbertura);
        if (fimAbertura == std::string_view::npos || fechamento == std::string_view::npos ||
            fechamento > ate) {
            return std::nullopt;
        }
        return Trecho{fimAbertura + 1, fechamento};
    }
    return std::nullopt;
}

void trocarConteudo(std::string& texto, const Trecho& assinatura, std::string_view nome,
                    std::string_view valor) {
    const auto alvo = elemento(texto, nome, assinatura.inicioConteudo, assinatura.fimConteudo);
    if (!alvo) {
        throw DFeException("Assinatura Falhou.");
    }
    texto.replace(alvo->inicioConteudo, alvo->fimConteudo - alvo->inicioConteudo, valor);
}

}  // namespace

std::string AssinarXml(std::string_view xml, std::string_view elementoDocumento,
                       const Certificado& certificado, SSLDgst digest,
                       std::string_view atributoId) {
    iniciarXmlSec();
    std::string texto = NormalizarTextoParaAssinatura(xml);
    if (!ContemAssinatura(texto)) {
        texto = InserirModeloAssinatura(texto, elementoDocumento, digest, atributoId);
    }

    std::unique_ptr<xmlDoc, LiberarDoc> doc(
        xmlReadMemory(texto.data(), static_cast<int>(texto.size()), nullptr, nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc) {
        throw DFeException("Não foi possível carregar XML\r\n" + texto);
    }
    const std::string id(atributoId);
    registrarIds(doc.get(), xmlDocGetRootElement(doc.get()),
                 reinterpret_cast<const xmlChar*>(id.c_str()));
    xmlNode* no =
        xmlSecFindNode(xmlDocGetRootElement(doc.get()), xmlSecNodeSignature, xmlSecDSigNs);
    if (no == nullptr) {
        throw DFeException("É preciso carregar o template antes de assinar.");
    }
    std::unique_ptr<xmlSecDSigCtx, LiberarContexto> contexto(xmlSecDSigCtxCreate(nullptr));
    if (!contexto) {
        throw DFeException("Assinatura Falhou.");
    }
    contexto->signKey = chaveXmlSec(certificado);
    if (contexto->signKey == nullptr) {
        throw DFeException("Erro ao criar a chave do CSP.");
    }
    if (xmlSecDSigCtxSign(contexto.get(), no) < 0) {
        throw DFeException("Assinatura Falhou.");
    }
    const std::string digestValue =
        conteudo(xmlSecFindNode(no, xmlSecNodeDigestValue, xmlSecDSigNs));
    const std::string signatureValue =
        conteudo(xmlSecFindChild(no, xmlSecNodeSignatureValue, xmlSecDSigNs));

    // The values go into the text as it came, so nothing else in it is rewritten.
    const auto assinatura = elemento(texto, "Signature", 0, texto.size());
    if (!assinatura) {
        throw DFeException("Assinatura Falhou.");
    }
    trocarConteudo(texto, *assinatura, "DigestValue", digestValue);
    const auto assinaturaAtual = elemento(texto, "Signature", 0, texto.size());
    trocarConteudo(texto, *assinaturaAtual, "SignatureValue", signatureValue);
    return LimparTextoAssinado(texto, certificado.base64());
}

model::Signature LerAssinatura(std::string_view xml) {
    model::Signature assinatura;
    const auto trecho = elemento(xml, "Signature", 0, xml.size());
    if (!trecho) {
        return assinatura;
    }
    const auto valor = [&](std::string_view nome) {
        const auto alvo = elemento(xml, nome, trecho->inicioConteudo, trecho->fimConteudo);
        return alvo ? std::string(xml.substr(alvo->inicioConteudo,
                                             alvo->fimConteudo - alvo->inicioConteudo))
                    : std::string();
    };
    const auto referencia = xml.find("<Reference URI=\"", trecho->inicioConteudo);
    if (referencia < trecho->fimConteudo) {
        const auto inicio = referencia + std::string_view("<Reference URI=\"").size();
        assinatura.URI = std::string(xml.substr(inicio, xml.find('"', inicio) - inicio));
    }
    assinatura.DigestValue = valor("DigestValue");
    assinatura.SignatureValue = valor("SignatureValue");
    assinatura.X509Certificate = valor("X509Certificate");
    return assinatura;
}

}  // namespace cte::sefaz
