#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ui {

// The memo's lines, as a multi-line edit control keeps them.
class MemoLines {
  public:
    void clear() { lines_.clear(); }
    // CR LF, a lone CR and a lone LF each end a line; a final line break adds no empty line.
    void add(std::string_view text);
    std::string joined() const;  // lines joined by LF
    const std::vector<std::string>& lines() const { return lines_; }

  private:
    std::vector<std::string> lines_;
};

}  // namespace ui
