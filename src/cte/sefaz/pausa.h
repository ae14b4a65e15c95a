#pragma once

#include <chrono>

namespace cte::sefaz {

// Where the services wait (receipt polling): tests hand in one that only records the waits.
class Pausa {
  public:
    virtual ~Pausa() = default;
    virtual void esperar(std::chrono::milliseconds duracao) = 0;
};

class PausaReal final : public Pausa {
  public:
    void esperar(std::chrono::milliseconds duracao) override;
};

}  // namespace cte::sefaz
