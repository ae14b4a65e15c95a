// Queues a CT-e's mail in CTEENV for the separate mailer program.
#include "operations/fila_email.h"

#include <exception>
#include <string>

#include "records/fila_email.h"

namespace operations {

// Turns a std::exception raised while the mail is being queued into an error box and a false
// result, so a mail that cannot be queued does not interrupt the caller; other exception types
// pass through.
bool GravarEmail(db::Backend& banco, db::Banco tipo, std::string_view numero,
                 std::string_view serie, std::string_view destinatarios, std::string_view chave,
                 ui::MessageWindow& mensagens) {
    try {
        records::enfileirarEmail(banco, tipo, numero, serie, destinatarios, chave);
    } catch (const std::exception& falha) {
        mensagens.erro(std::string("Erro ao salvar o e-mail para o envio automático! Erro: ") +
                       falha.what());
        return false;
    }
    return true;
}

}  // namespace operations
