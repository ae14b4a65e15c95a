#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "run/execucao.h"

namespace operations {

// The clerk's text for a DACTE that could not be printed or exported after the CT-e `numero`
// was recorded as authorised: the CT-e is safe, only its print is missing.
std::string textoFalhaImpressao(std::string_view numero, std::string_view falha);

// Runs `imprimir` (the DACTE's preview, print or PDF of a CT-e already recorded). A failure
// never undoes nor hides the recording: its text goes to the memo and to the run's result,
// the waiting window is closed, and false is returned so the caller keeps the window open.
bool imprimirAposRegistro(run::Execucao& execucao, std::string_view numero,
                          const std::function<void()>& imprimir);

}  // namespace operations
