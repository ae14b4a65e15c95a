#pragma once

#include <iosfwd>

#include "ui/port/janela_carta_correcao.h"

namespace ui {

// The correction letter window on a terminal. The window's state is printed, then one command
// line is read: "I" inserts an item, "E n" deletes pending item n, "ENVIAR" sends the letter,
// "R n" resends and "P n" prints the letter of registered row n; an empty line or the end of
// the input closes the window. The item panel asks for the group and the field (their stored
// value or their number in the list), the value (a fixed list's entry or its number; at most
// 500 characters are kept; a value the field's mask does not take leaves the box empty) and the
// item number (at most two digits, anything else leaves it empty); an empty group cancels the
// panel.
class JanelaCartaCorrecaoConsole final : public JanelaCartaCorrecao {
  public:
    JanelaCartaCorrecaoConsole(std::istream& entrada, std::ostream& saida);
    std::optional<PedidoCarta> aguardar(const TelaCartaCorrecao& tela) override;
    std::optional<ItemDigitado> painelItem(const TelaCartaCorrecao& tela,
                                           const std::vector<GrupoCorrecao>& grupos) override;
    void dica(std::string_view texto) override;

  private:
    std::optional<std::string> lerLinha();

    std::istream& entrada_;
    std::ostream& saida_;
};

}  // namespace ui
