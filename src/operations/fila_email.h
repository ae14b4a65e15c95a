#pragma once

#include <string_view>

#include "db/backend.h"
#include "db/banco.h"
#include "ui/port/message_window.h"

namespace operations {

// Queues the CT-e's mail (records::enfileirarEmail). A database failure is shown as
// "Erro ao salvar o e-mail para o envio automático! Erro: " + its text, and false is
// returned so the caller goes on.
bool GravarEmail(db::Backend& banco, db::Banco tipo, std::string_view numero,
                 std::string_view serie, std::string_view destinatarios, std::string_view chave,
                 ui::MessageWindow& mensagens);

}  // namespace operations
