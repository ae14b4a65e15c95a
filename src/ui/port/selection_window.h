#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

// A list the user picks one line from; nothing when the user cancels.
class SelectionWindow {
  public:
    virtual ~SelectionWindow() = default;
    virtual std::optional<std::size_t> escolher(std::string_view titulo,
                                                const std::vector<std::string>& opcoes) = 0;
};

}  // namespace ui
