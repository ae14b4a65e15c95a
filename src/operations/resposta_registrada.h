#pragma once

#include <memory>
#include <string>

#include "cte/sefaz/componente_cte.h"
#include "cte/sefaz/transporte_soap.h"

namespace operations {

// The component's transport with the last answer kept: create-and-send saves the authority's
// raw answer beside the CT-e, and the component itself keeps only what it read from it.
class TransporteRegistrado final : public cte::sefaz::TransporteSoap {
  public:
    explicit TransporteRegistrado(std::unique_ptr<cte::sefaz::TransporteSoap> transporte)
        : transporte_(std::move(transporte)) {}

    std::string Enviar(const cte::sefaz::PedidoSoap& pedido) override;

    // The body of the last answer; empty when the last request got none.
    const std::string& ultimaResposta() const { return ultimaResposta_; }

  private:
    std::unique_ptr<cte::sefaz::TransporteSoap> transporte_;
    std::string ultimaResposta_;
};

// Puts the usual HTTPS transport, wrapped, into the component and returns the wrapper (owned
// by the component).
TransporteRegistrado& registrarRespostas(cte::sefaz::ComponenteCTe& componente);

}  // namespace operations
