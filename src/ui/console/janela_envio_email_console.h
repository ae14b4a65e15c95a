#pragma once

#include <iosfwd>

#include "ui/port/janela_envio_email.h"

namespace ui {

// "Enviar E-mail" on a terminal: one line each for the recipient, the subject and the text (an
// empty line keeps what the box holds, "-" empties the recipient), then a line "ENVIAR" sends
// and anything else closes.
// The end of the input closes the window.
class JanelaEnvioEmailConsole final : public JanelaEnvioEmail {
  public:
    JanelaEnvioEmailConsole(std::istream& entrada, std::ostream& saida);
    void executar(const CamposEnvioEmail& iniciais, const VerificarEndereco& verificar,
                  const Enviar& enviar) override;

  private:
    std::istream& entrada_;
    std::ostream& saida_;
};

}  // namespace ui
