// Chooses between the desktop and the console form of the windows.
#include "app/forma_janelas.h"

namespace app {

namespace {

bool definida(const char* variavel) {
    return variavel != nullptr && *variavel != '\0';
}

}  // namespace

FormaJanelas formaDasJanelas(const LinhaComando& linha, const char* display,
                             const char* waylandDisplay) {
    if (!linha.console && (definida(display) || definida(waylandDisplay))) {
        return FormaJanelas::Desktop;
    }
    return FormaJanelas::Console;
}

}  // namespace app
