#pragma once

#include <span>
#include <string>

#include "operations/catalogo_operacoes.h"
#include "ui/port/message_window.h"

namespace operations {

// The listed operation codes, one padded line each, separated by CR.
std::string textoMenuParametros(std::span<const Operacao> catalogo);

// Operation 99: the list in the "Parâmetros do CTe" window, then the end of the run.
[[noreturn]] void MenuParametros(std::span<const Operacao> catalogo, ui::MessageWindow& mensagens);

}  // namespace operations
