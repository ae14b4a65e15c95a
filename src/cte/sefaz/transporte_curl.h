#pragma once

#include "cte/sefaz/certificate_store.h"
#include "cte/sefaz/configuracoes_cte.h"
#include "cte/sefaz/transporte_soap.h"

#include <functional>
#include <memory>
#include <mutex>

namespace cte::sefaz {

// The HTTPS transport of the CT-e component, over libcurl. Settings are read from the
// component's WebServices group at every call: proxy (whatever authentication it asks for),
// TimeOut (connect, and at most that long without any byte moving), PrazoTotal (the whole
// call), TamanhoMaximoResposta, SSLType, TimeOutPorThread and the trusted authorities. Only
// https addresses are posted to. The company certificate, the authorities its file carried and
// the key go to the TLS layer from memory only. The server certificate and host name are
// always verified.
class TransporteCurl : public TransporteSoap {
  public:
    // `conf` is the component's and must outlive the transport. `certificado` gives the
    // company certificate (loading it when needed); it may return null, and then no client
    // certificate is presented.
    using FonteCertificado = std::function<std::shared_ptr<const Certificado>()>;

    TransporteCurl(const WebServicesConf& conf, FonteCertificado certificado);
    ~TransporteCurl() override;
    TransporteCurl(const TransporteCurl&) = delete;
    TransporteCurl& operator=(const TransporteCurl&) = delete;

    std::string Enviar(const PedidoSoap& pedido) override;

  private:
    struct Conexao;
    std::string enviarNaThread(const PedidoSoap& pedido);

    const WebServicesConf& conf_;
    FonteCertificado certificado_;
    std::mutex trava_;                  // one call at a time per component
    std::unique_ptr<Conexao> conexao_;  // kept between calls so the connection is reused
};

}  // namespace cte::sefaz
