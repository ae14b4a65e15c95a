#pragma once

#include <string>
#include <string_view>

#include "db/backend.h"
#include "operations/motivo_cancelamento.h"
#include "run/execucao.h"

// Operation 6 (operation 7 arrives here as 6): the cancellation of an authorised CT-e at the
// authority, recorded in SICTEREG and SICRTC, queued for the mailer and printed as a notice.
namespace operations {

// "Código: " + manifest code + " Série: " + manifest series of an open manifest (state "A" or
// "E") that carries the bill as a CT-e; empty when the company issues no MDF-e, when none
// carries it, or when the manifest tables cannot be read.
std::string VinculoMDFe(db::Backend& banco, std::string_view numero, std::string_view serie);

// Asks for the reason (closing the window without one ends the program), sends the
// cancellation event of `chave` and, when the authority registers it (135), records it, queues
// the mail and prints the notice. A CT-e the authority holds cancelled already (631, 218) is
// settled by a consultation by key; any other answer leaves the records as they were.
void CancelarCTe(run::Execucao& execucao, ui::JanelaMotivo& janela, std::string_view chave,
                 std::string_view protocoloAutorizacao);

// The checks of the run's bill (carried by a manifest, registration row, already cancelled)
// followed by CancelarCTe.
void operacaoCancelamento(run::Execucao& execucao, ui::JanelaMotivo& janela);

}  // namespace operations
