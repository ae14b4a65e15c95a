#pragma once

#include <cstdint>

#include "run/execucao.h"

// Start-up's work on the company and the bill of lading: the emitter (step 11), the
// bill-of-lading query and the CT-e OS checks (step 16), the emission type (step 17).
namespace run {

// Loads the emitter into the run. Missing emitter data or a failing tax rate read becomes the
// run's message and stops start-up.
void carregaDadosEmpresa(Execucao& execucao);

// Runs the bill-of-lading query for NumeroCTe and SerieCTe and keeps its row in the run. On
// DBF it sets ModeloCTe from the bill; on Firebird a bill that does not exist stops start-up
// with a warning. A failing query stops start-up with its message.
void consultaConhecimento(Execucao& execucao);

// Model 67: the CT-e OS checks. Each failing check becomes the run's message and is added to
// the memo; start-up goes on.
void verificaCTeOS(Execucao& execucao);

// The short form of the query for NumeroCTe and SerieCTe, kept in place of the main one (the
// operations that only read header, party and e-mail columns); the component's environment
// follows the emitter's CFG_CTE. Returns the rows found; a failure becomes the run's message
// and 0.
std::int64_t exeSQLConhecimento(Execucao& execucao);

// TIPO_EMIS of the kept bill; 0 when there is none or it is not a number.
int tipoEmissao(const Execucao& execucao);

}  // namespace run
