#pragma once

#include <string>
#include <string_view>

namespace cte::sefaz {

// A password held only as long as it is needed: never copied, wiped when dropped.
class Senha {
  public:
    Senha() = default;
    explicit Senha(std::string texto) : texto_(std::move(texto)) {}
    Senha(const Senha&) = delete;
    Senha& operator=(const Senha&) = delete;
    Senha(Senha&& outra) noexcept;
    Senha& operator=(Senha&& outra) noexcept;
    ~Senha();

    std::string_view texto() const { return texto_; }

  private:
    void apagar() noexcept;
    std::string texto_;
};

}  // namespace cte::sefaz
