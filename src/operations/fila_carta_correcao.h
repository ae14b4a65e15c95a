#pragma once

#include <filesystem>

#include "records/fila_carta_correcao.h"
#include "ui/port/message_window.h"

namespace operations {

// Queues the correction letter for the mailer (records::abrirFilaCartas, enfileirarCarta). A
// failure is shown in an error box naming the file, and false is returned so the caller goes
// on.
bool GravarCCe(const std::filesystem::path& pastaCCe, const records::CartaNaFila& carta,
               ui::MessageWindow& mensagens);

}  // namespace operations
