// Checks the QR code of a received CT-e as the authorities do.
#include "conferencia_qrcode.h"

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "base64_estrito.h"
#include "cte/model/enum_codes.h"
#include "cte/model/enumerations.h"
#include "cte/xml/qrcode_cte.h"
#include "documento_xml.h"
#include "platform/code_page.h"

namespace simulador {
namespace {

// The sign is the RSA-SHA1 signature of the key by the certificate in the document.
bool assinaturaConfere(xmlNodePtr cte, const std::string& chave, const std::string& sign) {
    // The certificate is the first X509Certificate found inside the CT-e element; its line breaks
    // are dropped by the decoder.
    const std::optional<std::string> der = DecodificarBase64(Texto(cte, "X509Certificate"));
    const std::optional<std::string> assinatura = DecodificarBase64(sign);
    if (!der || !assinatura) {
        return false;
    }
    // d2i_X509 moves the pointer it is given past what it read, hence a separate variable over the
    // buffer of der.
    const auto* inicio = reinterpret_cast<const unsigned char*>(der->data());
    std::unique_ptr<X509, decltype(&X509_free)> certificado(
        d2i_X509(nullptr, &inicio, static_cast<long>(der->size())), &X509_free);
    if (!certificado) {
        return false;
    }
    // This key is borrowed from the certificate: it must not be freed here and is valid only while
    // the certificate lives.
    EVP_PKEY* chavePublica = X509_get0_pubkey(certificado.get());
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> contexto(EVP_MD_CTX_new(),
                                                                     &EVP_MD_CTX_free);
    // The signed bytes are the key as text, without the "CTe" prefix. Only a result of 1 counts as
    // verified, since OpenSSL reports a mismatch as 0 and may report other errors as negative
    // numbers.
    return chavePublica != nullptr && contexto &&
           EVP_DigestVerifyInit(contexto.get(), nullptr, EVP_sha1(), nullptr, chavePublica) == 1 &&
           EVP_DigestVerify(
               contexto.get(), reinterpret_cast<const unsigned char*>(assinatura->data()),
               assinatura->size(), reinterpret_cast<const unsigned char*>(chave.data()),
               chave.size()) == 1;
}

// Walks the query one parameter at a time and compares the name at the start of each, so "sign" is
// not found inside "xsign=1". The value is returned as written, without percent-decoding; an
// absent parameter and an empty one both give an empty text.
std::string parametro(const std::string& consulta, const std::string& nome) {
    const std::string marca = nome + "=";
    std::size_t inicio = 0;
    while (inicio <= consulta.size()) {
        // For the last parameter find gives npos, which min turns into the length. The next start
        // is then length + 1, and the loop ends.
        const std::size_t fim = std::min(consulta.find('&', inicio), consulta.size());
        if (consulta.compare(inicio, marca.size(), marca) == 0) {
            return consulta.substr(inicio + marca.size(), fim - inicio - marca.size());
        }
        inicio = fim + 1;
    }
    return {};
}

}  // namespace

// The checks run in order of code and the first failure is the answer, so a QR code with both a
// wrong address and a wrong key gets 851. Each later check may rely on the earlier ones having
// passed.
std::optional<int> FalhaQRCode(xmlNodePtr cte) {
    xmlNodePtr suplementar = Procurar(cte, "infCTeSupl");
    // Texto accepts a null element and gives an empty text, so reading before the null test below
    // is fine.
    const std::string qrCode = Texto(suplementar, "qrCodCTe");
    if (suplementar == nullptr || qrCode.empty()) {
        return 850;
    }
    xmlNodePtr infCte = Procurar(cte, "infCte");
    xmlNodePtr ide = Procurar(infCte, "ide");
    const std::string id = Atributo(infCte, "Id");
    // The Id attribute carries the key after the letters "CTe", while the QR code and its
    // signature use the key alone.
    const std::string chave = id.starts_with("CTe") ? id.substr(3) : id;
    const int modelo = std::atoi(Texto(ide, "mod").c_str());
    const int cUF = std::atoi(Texto(ide, "cUF").c_str());
    const auto forma = cte::model::enumFromCode<cte::model::TipoEmissao>(Texto(ide, "tpEmis"));
    const auto ambiente = cte::model::enumFromCode<cte::model::TipoAmbiente>(Texto(ide, "tpAmb"));

    // Without a question mark the whole text is the address and the query is empty, so a matching
    // address then fails on the missing key with 852.
    const std::size_t interrogacao = qrCode.find('?');
    const std::string endereco = qrCode.substr(0, interrogacao);
    const std::string consulta =
        interrogacao == std::string::npos ? std::string() : qrCode.substr(interrogacao + 1);
    // The expected address is derived from the document's own model, state, emission type and
    // environment, not from the request that carried it.
    const std::string previsto =
        cte::xml::EnderecoQRCode(modelo, ambiente, cte::xml::AutorizadorQRCode(cUF, forma));
    if (!platform::equalsIgnoringCase(endereco, previsto)) {
        return 851;
    }
    if (parametro(consulta, "chCTe") != chave) {
        return 852;
    }
    const std::string sign = parametro(consulta, "sign");
    // The emission type alone decides whether a sign is due. It is then either required and
    // verified, or refused when present.
    const bool contingencia = cte::xml::QRCodeLevaAssinatura(forma);
    if (contingencia && sign.empty()) {
        return 853;
    }
    if (!contingencia && !sign.empty()) {
        return 854;
    }
    if (contingencia && !assinaturaConfere(cte, chave, sign)) {
        return 855;
    }
    return std::nullopt;
}

// Keep this in step with FalhaQRCode: a code added there without a text here gives nothing.
std::optional<std::string> MotivoQRCode(int cStat) {
    switch (cStat) {
        case 850:
            return "Rejeição: O QR Code do CTe deve ser informado";
        case 851:
            return "Rejeição: Endereço do site da UF da Consulta via QR Code diverge do previsto";
        case 852:
            return "Rejeição: Parâmetro chave de acesso do QR Code divergente do CTe";
        case 853:
            return "Rejeição: Parâmetro sign não informado no QR Code para emissão em "
                   "contingência";
        case 854:
            return "Rejeição: Parâmetro sign não deve ser informado no QR Code para emissão "
                   "Normal";
        case 855:
            return "Rejeição: Assinatura do QR-Code difere do calculado";
        default:
            return std::nullopt;
    }
}

}  // namespace simulador
