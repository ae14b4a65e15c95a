// Signs the key for the QR code of a contingency CT-e and puts the QR code into its XML.
#include "cte/sefaz/qrcode_contingencia.h"

#include <openssl/evp.h>

#include <memory>
#include <vector>

#include "cte/sefaz/base64.h"
#include "cte/xml/dfe_exception.h"
#include "cte/xml/qrcode_cte.h"

namespace cte::sefaz {

std::string AssinaturaQRCode(const Certificado& certificado, std::string_view chave) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> contexto(EVP_MD_CTX_new(),
                                                                     &EVP_MD_CTX_free);
    std::size_t tamanho = 0;
    const auto* dados = reinterpret_cast<const unsigned char*>(chave.data());
    if (!contexto ||
        EVP_DigestSignInit(contexto.get(), nullptr, EVP_sha1(), nullptr, certificado.chave()) !=
            1 ||
        EVP_DigestSign(contexto.get(), nullptr, &tamanho, dados, chave.size()) != 1) {
        throw xml::DFeException("Não foi possível assinar a chave de acesso do QR Code.");
    }
    std::vector<unsigned char> assinatura(tamanho);
    if (EVP_DigestSign(contexto.get(), assinatura.data(), &tamanho, dados, chave.size()) != 1) {
        throw xml::DFeException("Não foi possível assinar a chave de acesso do QR Code.");
    }
    return CodificarBase64(assinatura.data(), tamanho);
}

std::string ComQRCode(std::string_view xml, std::string_view qrCode) {
    const std::string grupo = xml::GrupoInfCTeSupl(qrCode);
    std::string texto(xml);
    const std::size_t existente = texto.find("<infCTeSupl>");
    if (existente != std::string::npos) {
        constexpr std::string_view fim = "</infCTeSupl>";
        const std::size_t depois = texto.find(fim, existente);
        if (depois != std::string::npos) {
            return texto.replace(existente, depois + fim.size() - existente, grupo);
        }
    }
    constexpr std::string_view fimInfCte = "</infCte>";
    const std::size_t posicao = texto.find(fimInfCte);
    if (posicao == std::string::npos) {
        throw xml::DFeException("Documento sem o grupo infCte: não há onde pôr o QR Code.");
    }
    return texto.insert(posicao + fimInfCte.size(), grupo);
}

}  // namespace cte::sefaz
