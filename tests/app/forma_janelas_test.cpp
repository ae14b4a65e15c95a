// Which form of the windows a run gets from its display and its command line.
#include "app/forma_janelas.h"

#include <gtest/gtest.h>

namespace {

struct Caso {
    bool console;
    const char* display;
    const char* wayland;
    app::FormaJanelas esperada;
};

TEST(FormaJanelas, DisplayEConsoleEscolhemAForma) {
    using enum app::FormaJanelas;
    const Caso casos[] = {
        {false, ":0", nullptr, Desktop},
        {false, nullptr, "wayland-0", Desktop},
        {false, ":0", "wayland-0", Desktop},
        {true, ":0", "wayland-0", Console},  // --console wins over a display
        {false, nullptr, nullptr, Console},
        {false, "", "", Console},  // set but empty is no display
    };
    for (const Caso& caso : casos) {
        app::LinhaComando linha;
        linha.console = caso.console;
        EXPECT_EQ(app::formaDasJanelas(linha, caso.display, caso.wayland), caso.esperada)
            << (caso.display ? caso.display : "-") << " " << (caso.wayland ? caso.wayland : "-")
            << " console=" << caso.console;
    }
}

}  // namespace
