#pragma once

#include <optional>
#include <string>

#include "ui/port/pedido_janela.h"

namespace ui {

// The boxes of the window "Enviar CT-e em Lote".
struct FiltrosEnvioLote {
    std::string CodCTeIni;
    std::string CodCteFim;
    std::string SerieCTe;
    friend bool operator==(const FiltrosEnvioLote&, const FiltrosEnvioLote&) = default;
};

enum class AcaoEnvioLote {
    ConfirmarVisualizando,  // each authorised DACTE is printed
    ConfirmarSemVisualizar,
    PesquisarInicial,
    PesquisarFinal,
};

using PedidoEnvioLote = PedidoJanela<AcaoEnvioLote, FiltrosEnvioLote>;

// The lot send window, whatever shows it.
class JanelaEnvioLote {
  public:
    virtual ~JanelaEnvioLote() = default;
    // Shows the boxes and returns what the user asked for; nothing when the window was closed.
    virtual std::optional<PedidoEnvioLote> aguardar(const FiltrosEnvioLote& filtros) = 0;
};

}  // namespace ui
