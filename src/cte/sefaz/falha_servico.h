#pragma once

#include <exception>
#include <string>
#include <utility>

#include "cte/xml/dfe_exception.h"

namespace cte::sefaz {

// A service of the component that failed: the same message as ever, and what the authority
// had answered by then (empty when it never answered), for the callers that act on it.
template <typename Resultado>
class FalhaServico : public xml::DFeException {
  public:
    FalhaServico(const std::string& mensagem, Resultado resultado)
        : xml::DFeException(mensagem), resultado_(std::move(resultado)) {}

    const Resultado& resultado() const { return resultado_; }

  private:
    Resultado resultado_;
};

// What the authority had answered when the service failed with `falha`; empty for any other
// failure.
template <typename Resultado>
Resultado ResultadoDaFalha(const std::exception& falha) {
    const auto* servico = dynamic_cast<const FalhaServico<Resultado>*>(&falha);
    return servico != nullptr ? servico->resultado() : Resultado{};
}

}  // namespace cte::sefaz
