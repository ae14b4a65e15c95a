#pragma once

#include <iosfwd>

#include "ui/port/janela_inutilizacao.h"

namespace ui {

// The voiding window on a terminal: one line per box, in the window's order. An empty line
// keeps what the box holds, "F8" in a number box searches the bills of lading, and the end of
// the input closes the window. A value the box's mask would not take leaves the box as it was.
class JanelaInutilizacaoConsole final : public JanelaInutilizacao {
  public:
    JanelaInutilizacaoConsole(std::istream& entrada, std::ostream& saida);
    std::optional<PedidoJanelaInutilizacao> aguardar(const CamposInutilizacao& campos) override;

  private:
    std::istream& entrada_;
    std::ostream& saida_;
};

}  // namespace ui
