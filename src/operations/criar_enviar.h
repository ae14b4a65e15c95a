#pragma once

#include <string>

#include "operations/desfecho.h"
#include "operations/transmissao.h"
#include "run/execucao.h"

// Operations 1 and 17: the bill of lading of the run becomes an authorised CT-e, or the reason
// why not is left in UltimaMensagem.
namespace operations {

// The whole operation after start-up: decides between transmitting and consulting, fixes the
// numeric code of the key (kept in SICRTC.CHAVE_CTE) and builds and sends. Returns the status
// the authority answered the send, even when recording it failed afterwards.
Desfecho enviandoCTE(run::Execucao& execucao, const ConsultasEnvio& consultas);

// Whether the bill may be transmitted (false: its last answer authorised it, consult
// instead). A last answer of 212 refreshes SICRTC.HORA_GER and the bill-of-lading query first.
bool TentativaEnvio(run::Execucao& execucao);

// Builds the CT-e (a CT-e OS for a model 67 bill on DBF) with `codigoNumerico` and transmits
// it unless something blocks it; operations 22 and 24 print the proof copy instead and end the
// run, whatever the bill's model: a proof is never sent.
Desfecho criaXML(run::Execucao& execucao, const std::string& codigoNumerico,
                 const ConsultasEnvio& consultas);

// Operations 1, 17, 22 and 24 as the dispatch runs them: operation 1 first warns of the
// certificate's expiry; then the waiting window and enviandoCTE.
Desfecho operacaoEnvio(run::Execucao& execucao, int operacao, const ConsultasEnvio& consultas);

}  // namespace operations
