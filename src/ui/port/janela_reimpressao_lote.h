#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "ui/port/pedido_janela.h"

namespace ui {

// The boxes of the window "Reimpressão em Lote", in the window's order.
struct FiltrosReimpressao {
    std::string DataIni;  // "dd/mm/yyyy"
    std::string DataFin;
    std::string CodCTeIni;
    std::string CodCTeFim;
    friend bool operator==(const FiltrosReimpressao&, const FiltrosReimpressao&) = default;
};

enum class AcaoReimpressao { Confirmar, PesquisarInicial, PesquisarFinal };

using PedidoReimpressao = PedidoJanela<AcaoReimpressao, FiltrosReimpressao>;

// Called when the box of that index (0 initial date ... 3 final number) is left, with the boxes
// as they are; may change them, and returns the box the focus goes back to, if any.
using SaidaDoFiltro =
    std::function<std::optional<std::size_t>(FiltrosReimpressao& filtros, std::size_t caixa)>;

// The lot reprint window, whatever shows it.
class JanelaReimpressaoLote {
  public:
    virtual ~JanelaReimpressaoLote() = default;
    // Shows the boxes and returns what the user asked for; nothing when the window was closed.
    virtual std::optional<PedidoReimpressao> aguardar(const FiltrosReimpressao& filtros,
                                                      const SaidaDoFiltro& aoSair) = 0;
};

}  // namespace ui
