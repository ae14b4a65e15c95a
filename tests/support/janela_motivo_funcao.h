#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "ui/port/janela_motivo.h"

namespace testing_support {

// A reason window whose answers come from a function, for tests that script what is typed.
class JanelaMotivoFuncao final : public ui::JanelaMotivo {
  public:
    using Resposta = std::function<std::optional<std::string>(std::string_view titulo,
                                                              std::string_view legenda)>;
    explicit JanelaMotivoFuncao(Resposta resposta) : resposta_(std::move(resposta)) {}
    std::optional<std::string> aguardar(std::string_view titulo,
                                        std::string_view legenda) override {
        return resposta_(titulo, legenda);
    }

  private:
    Resposta resposta_;
};

}  // namespace testing_support
