#pragma once

#include <string_view>

#include "run/contexto_execucao.h"
#include "ui/port/message_window.h"

namespace operations {

// The mailer program of the installation, in the host's root folder.
inline constexpr std::string_view kProgramaEmail = "DEDida";

// Starts the company's mailer (Unidade + RaizSistema + "DEDida", with the company folder, the
// Firebird base and the installation root) detached, unless the company's mailer already
// runs. A mailer that cannot be started is reported in an error box with the system's reason
// and the file's name. Returns whether the mailer runs now.
bool chamaDEDIDA(const run::ContextoExecucao& ctx, ui::MessageWindow& mensagens);

}  // namespace operations
