#pragma once

#include <memory>
#include <string_view>

#include "app/configuration.h"
#include "app/event_log.h"
#include "app/run_context.h"
#include "app/timing_log.h"
#include "db/backend.h"
#include "ui/port/user_interface.h"

namespace app {

// Everything one run works with: what start-up learnt, the logs and the user interface.
struct Execucao {
    ContextoExecucao contexto;
    Configuracao configuracao;
    ui::UserInterface ui;
    LogTempo logTempo;
    LogEventos logEventos;
    std::unique_ptr<db::Backend> bancoDados;  // open once start-up has reached it

    // Closes the waiting window and keeps title + CR LF + text + CR LF CR LF as the result of
    // the run; shows nothing by itself.
    void msgAutorizadaSucesso(std::string_view titulo, std::string_view texto);
};

}  // namespace app
