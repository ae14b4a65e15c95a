#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "db/backend.h"
#include "records/consultas_conhecimento.h"
#include "ui/port/user_interface.h"

// Operation 8: the CT-e of the bill, authorised or cancelled, queued for its recipients again
// and the mailer started.
namespace operations {

struct ContextoReenvioEmail {
    db::Backend& banco;
    db::Banco tipo;
    std::string NumeroCTe;
    std::string SerieCTe;
    std::string CaminhoEmpresa;  // the company folder, with a trailing separator
    ui::UserInterface ui;
    std::string& UltimaMensagem;
    // The run's guardarMensagemResultado: closes the waiting window and keeps title CR LF text
    // CR LF CR LF as the result.
    std::function<void(std::string_view titulo, std::string_view texto)> guardarMensagemResultado;
    // Starts the company's mailer unless it runs; false when it could not be started (and the
    // clerk was told why).
    std::function<bool()> iniciarDEDida;
};

// Finds the bill's registration (SICTEREG). None: UltimaMensagem := " Conhecimento Transporte
// não encontrado na base de dados." and the memo gets it. Otherwise, when the short
// bill-of-lading query finds the bill: shows "Enviando Email (PDF - XML)." ("Enviando Email
// (XML) Cancelado." for a cancelled CT-e); EMAIL_DES, and EMAIL2_DES when filled, are checked
// (a refused one gets its refusal message in the memo); the accepted ones are queued in one
// CTEENV row, unless a row for the key is already pending, once the files the mail carries are
// there; then the mailer is started. The run's message says what was queued, or why nothing
// was. Other database failures are thrown as db::Error.
void EnviarEmailCTe(ContextoReenvioEmail& contexto);

}  // namespace operations
