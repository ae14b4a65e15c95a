#pragma once

#include <string_view>

#include "ui/port/message_window.h"

namespace operations {

// The mailer program of the installation, in the host's root folder.
inline constexpr std::string_view kProgramaEmail = "DEDida.exe";

// Starts the mailer (`pastaRaiz` + "DEDida.exe", `pastaRaiz` being Unidade + RaizSistema)
// without waiting, unless a process of that name already runs for this user. A mailer that
// cannot be started is reported in an error box with the system's reason and the file's
// name. Returns whether it was started.
bool chamaDEDIDA(std::string_view pastaRaiz, ui::MessageWindow& mensagens);

}  // namespace operations
