#pragma once

#include <string_view>

#include "cte/builders/consultas_conhecimento.h"
#include "db/backend.h"
#include "ui/port/message_window.h"

// The mail queue CTEENV: one row per CT-e naming its recipients, read by the separate mailer
// program, which owns the row afterwards.
namespace operations {

// Queues the CT-e with STATUS "N" after removing every "*" from the list. CODIGO is the number
// of rows + 1 on DBF and the highest CODIGO + 1 on Firebird (1 for an empty table);
// CODIGO_CTE the number zero-filled to 9, SERIE_CTE the series as given, CHAVE_CTE the key.
// DBF queues nothing for a blank list; Firebird queues the row anyway. A database failure is
// shown as "Erro ao salvar o e-mail para o envio automático! Erro: " + its text, and false is
// returned so the caller goes on.
bool GravarEmail(db::Backend& banco, cte::builders::Banco tipo, std::string_view numero,
                 std::string_view serie, std::string_view destinatarios, std::string_view chave,
                 ui::MessageWindow& mensagens);

}  // namespace operations
