#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The boxes of an operation window on a terminal: one line per box, in the window's order.
namespace ui {

// What a box accepts, as its mask does: up to 6 digits, up to 3 digits, or a date
// "dd/mm/yyyy" that exists.
enum class MascaraCaixa { Numero, Serie, Data };

struct CaixaConsole {
    std::string_view rotulo;
    std::string* valor;
    MascaraCaixa mascara;
    bool pesquisa = false;  // "F8" in it searches the bills of lading
};

// What the user did: pressed a button (its index) or searched in a box (its index).
struct PedidoConsole {
    enum class Tipo { Botao, Pesquisa };
    Tipo tipo = Tipo::Botao;
    std::size_t indice = 0;
};

// Called when the box of that index is left; returns the box the focus goes back to, if any.
using SaidaDaCaixa = std::function<std::optional<std::size_t>(std::size_t caixa)>;

// Reads the boxes: an empty line keeps what a box holds, "-" empties it, "F8" searches where the
// box allows it, and a value its mask would not take leaves the box as it was. A number box left
// non-empty is zero-filled to 6, a series box to 3. Then, for a
// window with several buttons, a line with the button's number (empty: the first). Nothing when
// the input ends: the window was closed.
std::optional<PedidoConsole> lerJanelaConsole(std::istream& entrada, std::ostream& saida,
                                              std::string_view titulo,
                                              const std::vector<CaixaConsole>& caixas,
                                              const std::vector<std::string_view>& botoes,
                                              const SaidaDaCaixa& aoSair = {});

// Whether the text is 1 to `maximo` digits.
bool soDigitos(std::string_view texto, std::size_t maximo);

// One line of the input, without its line end; nothing when the input has ended.
std::optional<std::string> lerLinhaConsole(std::istream& entrada);

}  // namespace ui
