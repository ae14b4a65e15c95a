#pragma once

#include "run/contexto_execucao.h"

namespace operations {

// A document of the previous program generation goes to that generation ("qv/CTe/VIVOd.exe"
// of the installation volume) with the run's five values; this process waits for it and ends.
[[noreturn]] void entregarGeracaoAnterior(const run::ContextoExecucao& ctx);

}  // namespace operations
