#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/backend.h"
#include "db/banco.h"

// The mail queue CTEENV: one row per CT-e naming its recipients, read by the separate mailer
// program, which owns the row afterwards.
namespace records {

// A row the mailer has still to send.
struct EmailPendente {
    std::int64_t codigo = 0;
    std::string codigoCTe;  // the number zero-filled to 9
    std::string serie;
    std::string chave;
    std::string destinatarios;  // ";"-separated
};

// Queues the CT-e with STATUS "N" after removing every "*" from the list, unless a row for the
// same key is still pending: the mailer reads the CT-e's state when it sends, so one row says
// it all. CODIGO is the number
// of rows + 1 on DBF and the highest CODIGO + 1 on Firebird (1 for an empty table);
// CODIGO_CTE the number zero-filled to 9, SERIE_CTE the series as given, CHAVE_CTE the key.
// DBF queues nothing for a blank list; Firebird queues the row anyway. Database failures are
// thrown.
void enfileirarEmail(db::Backend& banco, db::Banco tipo, std::string_view numero,
                     std::string_view serie, std::string_view destinatarios,
                     std::string_view chave);

// Whether the queue holds a row for the registration's number and series (as SICTEREG keeps
// them).
bool emailNaFila(db::Backend& banco, std::string_view codigoRegistro,
                 std::string_view serieRegistro);

// Whether a row for the key waits for the mailer (STATUS "N").
bool emailPendente(db::Backend& banco, std::string_view chave);

// The rows with STATUS "N", oldest first. Database failures are thrown.
std::vector<EmailPendente> emailsPendentes(db::Backend& banco);

// STATUS "S" on the row, once its message was accepted by the server. CODIGO may repeat (two
// programs appending at once), so the key goes with it. Database failures are thrown.
void marcarEmailEnviado(db::Backend& banco, const EmailPendente& email);

}  // namespace records
