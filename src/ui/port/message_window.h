#pragma once

#include <string_view>

namespace ui {

enum class Botoes { Ok = 1, SimNao = 2 };

// The shared message window and the plain boxes the program shows.
class MessageWindow {
  public:
    virtual ~MessageWindow() = default;
    // Title, text and buttons; true when the user pressed "Ok" or "Sim".
    virtual bool Mensagem(std::string_view titulo, std::string_view texto, Botoes botoes) = 0;
    virtual void informacao(std::string_view texto) = 0;  // plain information box
    virtual void erro(std::string_view texto) = 0;        // plain error box
};

}  // namespace ui
