// Checks an XML signature and, when asked, that its certificate chains to an authority.
#include "cte/sefaz/signature_verification.h"

#include "cte/sefaz/xmlsec_support.h"

#include <xmlsec/crypto.h>
#include <xmlsec/keysmngr.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

#include <memory>

namespace cte::sefaz {

namespace {

struct LiberarGerenciador {
    void operator()(xmlSecKeysMngr* gerenciador) const { xmlSecKeysMngrDestroy(gerenciador); }
};
struct LiberarContexto {
    void operator()(xmlSecDSigCtx* ctx) const { xmlSecDSigCtxDestroy(ctx); }
};

}  // namespace

ResultadoVerificacao VerificarAssinatura(std::string_view xml,
                                         std::optional<std::string_view> autoridadePEM,
                                         std::string_view atributoId) {
    IniciarXmlSec();
    const DocXml doc = LerDocumentoComIds(xml, atributoId);
    if (!doc) {
        return {false, "O texto não é um XML bem formado"};
    }
    xmlNode* assinatura =
        xmlSecFindNode(xmlDocGetRootElement(doc.get()), xmlSecNodeSignature, xmlSecDSigNs);
    if (assinatura == nullptr) {
        return {false, "O XML não tem assinatura"};
    }
    std::unique_ptr<xmlSecKeysMngr, LiberarGerenciador> gerenciador(xmlSecKeysMngrCreate());
    if (!gerenciador || xmlSecCryptoAppDefaultKeysMngrInit(gerenciador.get()) < 0) {
        return {false, "Erro ao preparar a verificação da assinatura"};
    }
    if (autoridadePEM &&
        xmlSecCryptoAppKeysMngrCertLoadMemory(
            gerenciador.get(), reinterpret_cast<const xmlSecByte*>(autoridadePEM->data()),
            static_cast<xmlSecSize>(autoridadePEM->size()), xmlSecKeyDataFormatPem,
            xmlSecKeyDataTypeTrusted) < 0) {
        return {false, "Certificado da autoridade certificadora inválido"};
    }
    std::unique_ptr<xmlSecDSigCtx, LiberarContexto> contexto(
        xmlSecDSigCtxCreate(gerenciador.get()));
    if (!contexto) {
        return {false, "Erro ao preparar a verificação da assinatura"};
    }
    if (!autoridadePEM) {
        contexto->keyInfoReadCtx.flags |= XMLSEC_KEYINFO_FLAGS_X509DATA_DONT_VERIFY_CERTS;
    }
    if (xmlSecDSigCtxVerify(contexto.get(), assinatura) < 0) {
        return {false, autoridadePEM
                           ? "Não foi possível verificar a assinatura (certificado não emitido "
                             "pela autoridade informada, ou assinatura malformada)"
                           : "Não foi possível verificar a assinatura (assinatura malformada)"};
    }
    if (contexto->status != xmlSecDSigStatusSucceeded) {
        return {false, "Assinatura inválida: o documento foi alterado depois de assinado"};
    }
    return {true, {}};
}

}  // namespace cte::sefaz
