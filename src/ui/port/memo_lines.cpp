// Keeps the message memo's lines as a multi-line edit control would.
#include "ui/port/memo_lines.h"

namespace ui {

void MemoLines::add(std::string_view text) {
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines_.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            line += c;
        }
    }
    const bool endedWithBreak = !text.empty() && (text.back() == '\r' || text.back() == '\n');
    if (!endedWithBreak || text.empty()) {
        lines_.push_back(line);
    }
}

std::string MemoLines::joined() const {
    std::string out;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (i > 0) {
            out += '\n';
        }
        out += lines_[i];
    }
    return out;
}

}  // namespace ui
