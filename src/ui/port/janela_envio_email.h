#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ui {

// What the "Enviar E-mail" window holds.
struct CamposEnvioEmail {
    std::string destinatario;                 // "E-mail destinatário:"
    std::string assunto = "Relatório";        // "Assunto:"
    std::string texto = "Arquivo em anexo.";  // "Texto:", at most 300 characters
};

// The window "Enviar E-mail" (600 by 400, centred; Escape closes) that mails a report from the
// print preview: recipient, subject, text, the fixed format "Arquivo PDF", "&Enviar" and
// "&Fechar".
class JanelaEnvioEmail {
  public:
    virtual ~JanelaEnvioEmail() = default;

    // Leaving "E-mail destinatário:": whether the typed address may stay; when not, the window
    // shows "Favor informar um e-mail válido!" and keeps the focus there.
    using VerificarEndereco = std::function<bool(std::string_view endereco)>;
    // "&Enviar": a text to show with the focus back on the recipient when nothing was sent
    // (the window stays open), or nothing once the send was done (the window closes).
    using Enviar = std::function<std::optional<std::string>(const CamposEnvioEmail& campos)>;

    // Shows the window modally until it is closed, by "&Fechar", Escape, or a done send.
    virtual void executar(const CamposEnvioEmail& iniciais, const VerificarEndereco& verificar,
                          const Enviar& enviar) = 0;
};

}  // namespace ui
