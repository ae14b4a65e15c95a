#pragma once

#include "app/linha_comando.h"

namespace app {

enum class FormaJanelas { Desktop, Console };

// The desktop windows when a display is there and --console was not asked for; the console
// otherwise (which runs unattended when there is no terminal either).
FormaJanelas formaDasJanelas(const LinhaComando& linha, const char* display,
                             const char* waylandDisplay);

}  // namespace app
