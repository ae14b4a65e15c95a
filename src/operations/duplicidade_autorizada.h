#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "cte/sefaz/componente_cte.h"

namespace operations {

// What completes the clerk's line of a CT-e the authority already held.
inline constexpr std::string_view kJaAutorizado = "já autorizado anteriormente.";

// The clerk's text of a CT-e whose authorisation a consultation confirmed: "CT-e nº " `numero`
// " " `texto`, then its key and protocol, "gravado." (lines joined by CR LF).
std::string textoAutorizadoConsultado(std::string_view numero, std::string_view texto,
                                      std::string_view chave, std::string_view protocolo);

// The receipt to keep with a CT-e that this lot only met as a duplicate: `reciboAnterior` (the
// bill's receipt before this send) when that lot lists this key authorised, else `reciboAtual`.
// A failed query of the earlier receipt goes to `registrarFalha` and keeps `reciboAtual`.
std::string reciboQueAutorizou(cte::sefaz::ComponenteCTe& componente, std::string_view chave,
                               const std::string& reciboAnterior, const std::string& reciboAtual,
                               const std::function<void(std::string_view)>& registrarFalha);

}  // namespace operations
