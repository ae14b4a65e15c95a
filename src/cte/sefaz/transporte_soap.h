#pragma once

#include "cte/xml/dfe_exception.h"

#include <string>

namespace cte::sefaz {

inline constexpr const char* kMimeTypeSoap = "application/soap+xml; charset=utf-8";

// One SOAP request as a service hands it over: everything but the connection settings.
struct PedidoSoap {
    std::string URL;
    std::string SoapAction;  // sent as SOAPAction: "<action>"; empty or "*" sends none
    std::string Envelope;    // the whole envelope text, posted as it is
    std::string MimeType = kMimeTypeSoap;
};

// What went wrong with a request, for callers that react to it (the text is already the
// user's message).
enum class FalhaTransporte {
    Conexao,           // no connection, DNS, proxy, refused, an address that is not https
    TimeOut,           // no byte within TimeOut, or the call outlasted PrazoTotal
    Certificado,       // our certificate could not be presented, or the server's did not verify
    HTTP,              // an answer with an HTTP error status
    Thread,            // the worker thread of TimeOutPorThread failed
    Proxy,             // the proxy refused us (407): its user or password
    RespostaIlegivel,  // a success status whose body is no SOAP envelope, or one too large
};

// Failure of a request. The message is the user's text:
//   "Erro Interno: <n>\r\nErro HTTP: <n>\r\nURL: <url>\r\n<cause>" for HTTP and connection
//   failures, "Timeout - Não foi possível obter a resposta do servidor" when the worker thread
//   of TimeOutPorThread saw no answer, "Erro na thread de envio: <cause>" for its own errors.
class ErroTransporte : public xml::DFeException {
  public:
    ErroTransporte(FalhaTransporte falha, int codigoInterno, int codigoHTTP,
                   const std::string& mensagem)
        : DFeException(mensagem),
          falha_(falha),
          codigoInterno_(codigoInterno),
          codigoHTTP_(codigoHTTP) {}

    FalhaTransporte falha() const { return falha_; }
    int codigoInterno() const { return codigoInterno_; }  // the library's error code, 0 if none
    int codigoHTTP() const { return codigoHTTP_; }        // 0 when no answer came

  private:
    FalhaTransporte falha_;
    int codigoInterno_;
    int codigoHTTP_;
};

// Posts one SOAP envelope and returns the answer body as text. Implementations serialise their
// calls (one at a time per component) and throw ErroTransporte; only a 2xx status whose body
// reads as a SOAP envelope is an answer.
class TransporteSoap {
  public:
    virtual ~TransporteSoap() = default;
    virtual std::string Enviar(const PedidoSoap& pedido) = 0;
};

}  // namespace cte::sefaz
