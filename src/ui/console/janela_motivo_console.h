#pragma once

#include <iosfwd>

#include "ui/port/janela_motivo.h"

namespace ui {

// The reason window on a terminal: the title and the count are printed, one line is read as
// the typed text. An empty line or the end of the input closes the window without a reason.
class JanelaMotivoConsole final : public JanelaMotivo {
  public:
    JanelaMotivoConsole(std::istream& entrada, std::ostream& saida);
    std::optional<std::string> aguardar(std::string_view titulo, std::string_view legenda) override;

  private:
    std::istream& entrada_;
    std::ostream& saida_;
};

}  // namespace ui
