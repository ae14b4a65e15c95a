#pragma once

#include "documento_xml.h"
#include "servico_simulado.h"

#include <optional>
#include <string>
#include <string_view>

namespace simulador {

// A request the SOAP layer refuses before any authority rule runs: an HTTP status and a SOAP
// 1.2 fault (VersionMismatch for a SOAP 1.1 envelope, MustUnderstand for a header block the
// service must understand and does not, Sender otherwise).
struct FalhaEnvelope {
    int status = 400;
    const char* codigo = "soap:Sender";
    std::string motivo;
};

// The parts of a SOAP 1.2 request to one service.
struct EnvelopeRecebido {
    DocumentoXml documento;
    xmlNodePtr cabecalho = nullptr;  // cteCabecMsg; none in 4.00
    xmlNodePtr dadosMsg = nullptr;   // cteDadosMsg
    std::optional<FalhaEnvelope> falha;
};

// Reads the request as the service's WSDL binding accepts it: content type
// application/soap+xml, a SOAP 1.2 envelope, the service's action (the content type's
// "action" parameter or the SOAPAction header) and cteDadosMsg in the Body in the service's
// name space, with cteCabecMsg in the Header in the same name space for 3.00.
EnvelopeRecebido LerEnvelope(std::string_view tipoConteudo, std::string_view soapAction,
                             std::string_view corpo, const ServicoSimulado& servico);

}  // namespace simulador
