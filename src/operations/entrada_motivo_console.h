#pragma once

#include <iosfwd>

#include "operations/motivo_cancelamento.h"

namespace operations {

// The reason window on a terminal: the title and the count are printed, one line is read as
// the typed text. An empty line or the end of the input closes the window without a reason.
EntradaMotivo entradaMotivoConsole(std::istream& entrada, std::ostream& saida);

}  // namespace operations
