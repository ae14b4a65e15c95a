// The reason window on a terminal: one typed line, or nothing when closed.
#include "ui/console/janela_motivo_console.h"

#include <istream>
#include <ostream>

#include "ui/console/janela_console.h"

namespace ui {

JanelaMotivoConsole::JanelaMotivoConsole(std::istream& entrada, std::ostream& saida)
    : entrada_(entrada), saida_(saida) {}

std::optional<std::string> JanelaMotivoConsole::aguardar(std::string_view titulo,
                                                         std::string_view legenda) {
    saida_ << "=== " << titulo << " ===\n" << legenda << "\n> " << std::flush;
    std::optional<std::string> linha = lerLinhaConsole(entrada_);
    if (!linha || linha->empty()) {
        return std::nullopt;
    }
    return linha;
}

}  // namespace ui
