// Signs a written CT-e, event or voiding request after checking the emitter.
#include "cte/sefaz/document_signing.h"

#include "cte/sefaz/xml_signature.h"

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
    std::string assinado =
        ssl.Assinar(ComDeclaracaoUTF8(xmlEscrito), cte.ide.modelo == 67 ? "CTeOS" : "CTe");
    cte.signature = LerAssinatura(assinado);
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
