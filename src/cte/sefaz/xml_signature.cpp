// Signs XML texts with the company certificate's key, in process, via xmlsec.
#include "cte/sefaz/xml_signature.h"

#include "cte/sefaz/xmlsec_support.h"
#include "cte/xml/dfe_exception.h"

#include <libxml/tree.h>
#include <xmlsec/crypto.h>
#include <xmlsec/openssl/evp.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

#include <openssl/evp.h>

#include <memory>

namespace cte::sefaz {

namespace {

using xml::DFeException;

struct LiberarContexto {
    void operator()(xmlSecDSigCtx* ctx) const { xmlSecDSigCtxDestroy(ctx); }
};

xmlSecKeyPtr chaveXmlSec(const Certificado& certificado) {
    EVP_PKEY_up_ref(certificado.chave());
    xmlSecKeyDataPtr dados = xmlSecOpenSSLEvpKeyAdopt(certificado.chave());
    if (dados == nullptr) {
        EVP_PKEY_free(certificado.chave());
        return nullptr;
    }
    xmlSecKeyPtr chave = xmlSecKeyCreate();
    if (chave == nullptr) {
        xmlSecKeyDataDestroy(dados);
        return nullptr;
    }
    if (xmlSecKeySetValue(chave, dados) < 0) {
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
        const auto depois = pos + abertura.size();
        if (depois >= texto.size() || (texto[depois] != '>' && texto[depois] != ' ')) {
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
    IniciarXmlSec();
    std::string texto = NormalizarTextoParaAssinatura(xml);
    if (!ContemAssinatura(texto)) {
        texto = InserirModeloAssinatura(texto, elementoDocumento, digest, atributoId);
    }

    const DocXml doc = LerDocumentoComIds(texto, atributoId);
    if (!doc) {
        throw DFeException("Não foi possível carregar XML\r\n" + texto);
    }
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
    // The digest changed the length of the text: the signature is found again.
    trocarConteudo(texto, *elemento(texto, "Signature", 0, texto.size()), "SignatureValue",
                   signatureValue);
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
