#pragma once

#include <string>
#include <string_view>

namespace cte::sefaz {

inline constexpr std::string_view kNamespaceCTe = "http://www.portalfiscal.inf.br/cte";

// The service name space: CT-e name space + "/wsdl/" + service name ("CteStatusServico").
std::string NamespaceServico(std::string_view nomeServico);
// The service name space followed by the action suffix ("/cteStatusServicoCT").
std::string SoapActionServico(std::string_view nomeServico, std::string_view sufixoAcao);

struct CabecalhoSoap {
    std::string servico;  // the service name space
    int cUF = 0;
    std::string versaoDados;  // "3.00"
};

// The SOAP 1.2 envelope of every service but the events, without whitespace between tags.
std::string MontarEnvelopeSoap(const CabecalhoSoap& cabecalho, std::string_view dadosMsg);

// Layout 4.00's envelope, for every service: no header, the body's cteDadosMsg in the service
// name space.
std::string MontarEnvelopeSoap400(std::string_view servico, std::string_view dadosMsg);

// The event service's envelope: an XML declaration in front and the prefix "soap" for state
// code 51, "soap12" otherwise (both bound to the SOAP 1.2 name space).
std::string MontarEnvelopeSoapEvento(const CabecalhoSoap& cabecalho,
                                     std::string_view eventoAssinado);

// What is posted: with an empty MIME type or one naming xml, an envelope without a signature
// gets the UTF-8 declaration in front (unless it has a declaration already).
std::string EnvelopeParaEnvio(std::string envelope, std::string_view mimeType);

// The content of the first element named `elemento` (case ignored; tried again with the
// prefix "NS2:"), unescaped so that answers that carry the XML escaped read alike. Empty when
// the element is not there.
std::string SeparaResultado(std::string_view resposta, std::string_view elemento);

// The same cut of an answer whatever prefixes its writer gave the envelope and the result
// ("<ns3:cteRetRecepcaoResult>", "<ns2:protCTe>"), with the markup in the form the readers and
// the kept documents expect (NormalizarMarcacao): a compact answer without prefixes comes out
// as it was.
std::string ResultadoDaResposta(std::string_view resposta, std::string_view elemento);

}  // namespace cte::sefaz
