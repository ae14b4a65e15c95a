#pragma once

#include <stdexcept>
#include <string>

#include "operations/desfecho.h"

namespace operations {

// An operation that failed after the authority answered: the failure's own message, and what
// the operation still tells the main window.
class FalhaComDesfecho : public std::runtime_error {
  public:
    FalhaComDesfecho(const std::string& mensagem, Desfecho desfecho)
        : std::runtime_error(mensagem), desfecho_(desfecho) {}

    const Desfecho& desfecho() const { return desfecho_; }

  private:
    Desfecho desfecho_;
};

}  // namespace operations
