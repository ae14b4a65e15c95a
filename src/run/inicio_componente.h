#pragma once

#include "run/execucao.h"

// Start-up's work on the CT-e component (step 16 and the component's reset).
namespace run {

// ConfComponenteCTe for the run's bill of lading; model 67 runs switch the component to the
// CT-e OS. A failure becomes the run's message and stops start-up.
void configurarComponente(Execucao& execucao);

// Empties the component's document and event lists.
void reiniciarComponente(Execucao& execucao);

}  // namespace run
