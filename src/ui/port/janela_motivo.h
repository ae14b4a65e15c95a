#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ui {

// The window that asks for a reason (of a cancellation): a title, the count of characters
// still free as its caption, and an edit box.
class JanelaMotivo {
  public:
    virtual ~JanelaMotivo() = default;
    // The text typed when the user confirms; nothing when the window was closed.
    virtual std::optional<std::string> aguardar(std::string_view titulo,
                                                std::string_view legenda) = 0;
};

}  // namespace ui
