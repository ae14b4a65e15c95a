#pragma once

#include <cstddef>
#include <string_view>

namespace ui {

// Shown while the program works, with a text and a version line, until closed.
class WaitingWindow {
  public:
    virtual ~WaitingWindow() = default;
    virtual void mostrar(std::string_view texto, std::string_view linhaVersao) = 0;
    virtual void fechar() = 0;
    // Which item of a lot of `total` is being worked on, counted from 1.
    virtual void progresso(std::size_t item, std::size_t total) = 0;
};

}  // namespace ui
