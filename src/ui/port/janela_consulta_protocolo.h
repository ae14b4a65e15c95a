#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ui/port/pedido_janela.h"

namespace ui {

// The boxes of the window "Consulta Protocolo".
struct CamposConsultaProtocolo {
    std::string numero;
    std::string serie;
    friend bool operator==(const CamposConsultaProtocolo&,
                           const CamposConsultaProtocolo&) = default;
};

enum class AcaoConsultaProtocolo { Confirmar, DACTe, Pesquisar };

using PedidoConsultaProtocolo = PedidoJanela<AcaoConsultaProtocolo, CamposConsultaProtocolo>;

// The protocol consultation window, whatever shows it. Its note tells where the XML saved from
// the portal is looked for.
class JanelaConsultaProtocolo {
  public:
    virtual ~JanelaConsultaProtocolo() = default;
    // Opens the window with its note; called once, before the first `aguardar`.
    virtual void abrir(std::string_view pastaXML) = 0;
    // Shows the boxes and returns what the user asked for; nothing when the window was closed.
    virtual std::optional<PedidoConsultaProtocolo> aguardar(
        const CamposConsultaProtocolo& campos) = 0;
    // The portal's consultation page, for the user to type the key into and save the XML.
    virtual void abrirPortal(std::string_view endereco, std::string_view chave,
                             std::string_view pastaXML) = 0;
};

}  // namespace ui
