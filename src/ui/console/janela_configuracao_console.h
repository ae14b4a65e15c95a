#pragma once

#include <functional>
#include <iosfwd>

#include "ui/port/janela_configuracao.h"

namespace ui {

// The configuration dialog on a terminal: one line per control, in the dialog's order. An
// empty line keeps what the control holds, "-" empties a box, "..." in the certificate box
// runs the certificate selection; a value the box would not take is told and the box keeps
// its value. Then "1" (or empty) saves and "2" closes; the end of the input closes.
// The proxy password is never printed; `semEco` silences the terminal while it is typed.
class JanelaConfiguracaoConsole final : public JanelaConfiguracao {
  public:
    using SemEco = std::function<void(bool silenciar)>;
    JanelaConfiguracaoConsole(std::istream& entrada, std::ostream& saida, SemEco semEco = {});
    std::optional<CamposConfiguracao> aguardar(
        const CamposConfiguracao& campos, std::string_view versao,
        const std::function<std::string()>& escolherCertificado,
        const RecusaDoCampo& recusa) override;

  private:
    std::optional<std::string> lerLinha(bool segredo);

    std::istream& entrada_;
    std::ostream& saida_;
    SemEco semEco_;
};

// Silences the echo of the process's terminal while a secret is typed; does nothing when the
// standard input is not a terminal.
void silenciarTerminal(bool silenciar);

}  // namespace ui
