#pragma once

namespace ui {

// What the user did in a window of boxes, with the boxes as the user left them.
template <typename Acao, typename Campos>
struct PedidoJanela {
    Acao acao{};
    Campos campos;
};

}  // namespace ui
