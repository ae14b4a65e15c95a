#pragma once

#include <string>

#include "ui/port/message_window.h"

namespace app {

// The list of operation codes, one padded line each, separated by CR.
std::string textoMenuParametros();

// Shows the list in the "Parâmetros do CTe" window.
void MenuParametros(ui::MessageWindow& mensagens);

}  // namespace app
