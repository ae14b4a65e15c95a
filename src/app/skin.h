#pragma once

#include "run/contexto_execucao.h"
#include "ui/port/main_window.h"

namespace app {

// Applies the look the host configured for this user (QVTALP.ini [SKIN] SKIN_<user>), when the
// installation has its skin pack; otherwise, or when no such look exists here, nothing changes.
void aplicarSkinUsuario(const run::ContextoExecucao& contexto, ui::MainWindow& janela);

}  // namespace app
