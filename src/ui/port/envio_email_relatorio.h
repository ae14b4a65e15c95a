#pragma once

#include <string>

namespace ui {

// What the window "Enviar E-mail" hands over.
struct EmailRelatorio {
    std::string destinatario;
    std::string assunto;
    std::string texto;
};

// The direct mail of a report from the print preview: where its PDF is written before the
// window opens, and the send itself, which returns the text the user is told.
class EnvioEmailRelatorio {
  public:
    virtual ~EnvioEmailRelatorio() = default;
    virtual std::string arquivoAnexo() = 0;
    virtual std::string enviar(const EmailRelatorio& email) = 0;
};

}  // namespace ui
