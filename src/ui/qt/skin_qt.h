#pragma once

#include <QPalette>
#include <QString>
#include <string_view>

namespace ui::qt {

// The colour family a host skin stands for on the desktop.
enum class TomSkin { Claro, Azul, Escuro, Quente };

// How a host skin is drawn here: a Qt style and the palette of its colour family.
struct AparenciaSkin {
    QString estilo;
    TomSkin tom = TomSkin::Claro;
    bool conhecida = false;  // the host's skin or a Qt style of that name
};

// The host's skin names (the component pack's, any case) map to Fusion in their colour family;
// a Qt style's own name selects that style; anything else falls back to plain Fusion.
AparenciaSkin aparenciaDaSkin(std::string_view nome);

// `padrao` is the chosen style's own palette, which the light family keeps.
QPalette paletaDoTom(TomSkin tom, const QPalette& padrao);

}  // namespace ui::qt
