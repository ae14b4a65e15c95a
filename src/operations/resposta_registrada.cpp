// Wraps the HTTPS transport to keep the authority's last raw answer for saving.
#include "operations/resposta_registrada.h"

#include "cte/sefaz/transporte_curl.h"

namespace operations {

std::string TransporteRegistrado::Enviar(const cte::sefaz::PedidoSoap& pedido) {
    // Emptied before sending, so that if the transport throws, the answer to an earlier request is
    // not taken for this one's.
    ultimaResposta_.clear();
    ultimaResposta_ = transporte_->Enviar(pedido);
    return ultimaResposta_;
}

TransporteRegistrado& registrarRespostas(cte::sefaz::ComponenteCTe& componente) {
    auto https = std::make_unique<cte::sefaz::TransporteCurl>(
        componente.Configuracoes.WebServices,
        [&componente]() -> std::shared_ptr<const cte::sefaz::Certificado> {
            if (componente.Configuracoes.Certificados.NumeroSerie.empty()) {
                return nullptr;
            }
            componente.SSL.NumeroSerie = componente.Configuracoes.Certificados.NumeroSerie;
            return componente.SSL.certificado();
        });
    auto registrado = std::make_unique<TransporteRegistrado>(std::move(https));
    // The reference is taken before the move, which leaves the pointer null. The object itself
    // stays where it is, so the reference holds for as long as the component keeps this transport.
    TransporteRegistrado& resultado = *registrado;
    componente.DefinirTransporte(std::move(registrado));
    return resultado;
}

}  // namespace operations
