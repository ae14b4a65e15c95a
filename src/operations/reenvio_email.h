#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "db/backend.h"
#include "records/consultas_conhecimento.h"
#include "ui/port/user_interface.h"

// Operation 8: the CT-e of the bill, authorised or cancelled, made ready for its recipients
// again.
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
    // Loads the CT-e's XML into the component's emptied document list for the mail step.
    std::function<void(const std::string& arquivoXml, bool cancelado)> prepararDocumento;
};

// Finds the bill's registration (SICTEREG). None: UltimaMensagem := " Conhecimento Transporte
// não encontrado na base de dados." and the memo gets it. Otherwise, when the short
// bill-of-lading query finds the bill: shows "Enviando Email (PDF - XML)." ("Enviando Email
// (XML) Cancelado." for a cancelled CT-e); for EMAIL_DES, and EMAIL2_DES when filled, an
// address the e-mail check accepts gets the mail step, a refused one its refusal message in
// the memo; and the run ends with " CTe Autorizado e Enviado com sucesso!". A failure of the
// short query or of preparing a document (a missing XML) becomes the run's message instead.
// Other database failures are thrown as db::Error.
void EnviarEmailCTe(ContextoReenvioEmail& contexto);

// The mail step for one address: the waiting text "Enviando arquivo para e-mail" CR LF +
// address while the company's "CTe/XML/" + key + "-cte.xml" is prepared.
void EnviarEmailEndereco(ContextoReenvioEmail& contexto, std::string_view endereco,
                         std::string_view chave, bool cancelado);

}  // namespace operations
