#pragma once

#include "app/subsystems.h"
#include "run/conf_componente_cte.h"
#include "ui/port/message_window.h"
#include "ui/port/selection_window.h"

namespace app {

// The program's start-up steps, each from the module that provides it; the CT-e component is
// the one the run keeps.
Subsistemas subsistemasDoPrograma(run::ComponenteExecucao& componente, ui::SelectionWindow& selecao,
                                  ui::MessageWindow& mensagens);

}  // namespace app
