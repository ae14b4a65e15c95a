// Signs a written CT-e, event or voiding request after checking the emitter.
#include "cte/sefaz/document_signing.h"

#include "cte/sefaz/qrcode_contingencia.h"
#include "cte/sefaz/xml_signature.h"
#include "cte/xml/digits.h"
#include "cte/xml/qrcode_cte.h"

#include <algorithm>
#include <cctype>

namespace cte::sefaz {

std::string ComDeclaracaoUTF8(std::string_view xml) {
    std::string inicio(xml.substr(0, 50));
    std::transform(inicio.begin(), inicio.end(), inicio.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (inicio.find("encoding=\"utf-8\"") != std::string::npos) {
        return std::string(xml);
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + std::string(xml);
}

void AssinarConhecimento(model::Conhecimento& conhecimento, std::string_view xmlEscrito,
                         DFeSSL& ssl) {
    model::CTe& cte = conhecimento.CTe;
    ssl.ValidarCNPJCertificado(cte.emit.CNPJ);
    std::string texto = ComDeclaracaoUTF8(xmlEscrito);
    std::string qrCode = cte.infCTeSupl.qrCodCTe;
    if (xml::QRCodeLevaAssinatura(cte.ide.tpEmis) && cte.infCTe.versao >= 3) {
        const std::string chave = xml::CaracteresDaChave(cte.infCTe.Id);
        qrCode = xml::MontarQRCodeCTe(cte, chave, AssinaturaQRCode(*ssl.certificado(), chave));
        if (!qrCode.empty()) {
            texto = ComQRCode(texto, qrCode);
        }
    }
    std::string assinado = ssl.Assinar(texto, cte.ide.modelo == 67 ? "CTeOS" : "CTe");
    cte.signature = LerAssinatura(assinado);
    cte.infCTeSupl.qrCodCTe = qrCode;
    conhecimento.XMLOriginal = assinado;
    conhecimento.XMLAssinado = std::move(assinado);
}

std::string AssinarEvento(std::string_view xml, DFeSSL& ssl) {
    return ssl.Assinar(ComDeclaracaoUTF8(xml), "eventoCTe");
}

std::string AssinarInutilizacao(std::string_view xml, DFeSSL& ssl) {
    return ssl.Assinar(ComDeclaracaoUTF8(xml), "inutCTe");
}

}  // namespace cte::sefaz
