#pragma once

#include "operations/consulta_cte.h"
#include "operations/motivo_cancelamento.h"
#include "operations/transmissao.h"
#include "run/execucao.h"

// The consultations on the run's state: the dispatch of operations 2, 3 and 23, and the
// consultations create-and-send hands over to.
namespace operations {

// The consultation's view of the run: its database, component, window and values.
ContextoConsulta contextoDaExecucao(run::Execucao& execucao);

// Operation 2; a CT-e it finds cancelled is recorded, its reason asked in `janelaMotivo` (none:
// not recorded).
void operacaoConsultaPorRecibo(run::Execucao& execucao, ui::JanelaMotivo* janelaMotivo);
void operacaoConsultaPorChave(run::Execucao& execucao);           // operation 3
void operacaoConsultaPorReciboRegistro(run::Execucao& execucao);  // operation 23

// By receipt after a second run of operations 1 and 17, by key after statuses 105 and 539.
ConsultasEnvio consultasDoEnvio();

}  // namespace operations
