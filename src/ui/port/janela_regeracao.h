#pragma once

#include <optional>
#include <string>

#include "ui/port/pedido_janela.h"

namespace ui {

// The boxes of the window "Regerar Arquivo de Envio".
struct CamposRegeracao {
    std::string CodigoCTeIni;
    std::string SerieIni;
    std::string CodigoCTeFim;
    std::string SerieFim;
    friend bool operator==(const CamposRegeracao&, const CamposRegeracao&) = default;
};

enum class AcaoRegeracao { Confirmar, PesquisarInicial, PesquisarFinal };

using PedidoRegeracao = PedidoJanela<AcaoRegeracao, CamposRegeracao>;

// The regeneration window, whatever shows it.
class JanelaRegeracao {
  public:
    virtual ~JanelaRegeracao() = default;
    // Shows the boxes and returns what the user asked for; nothing when the window was closed.
    virtual std::optional<PedidoRegeracao> aguardar(const CamposRegeracao& campos) = 0;
};

}  // namespace ui
