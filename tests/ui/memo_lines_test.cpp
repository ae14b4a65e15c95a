// Memo text split into lines on every kind of line break.
#include "ui/port/memo_lines.h"

#include <gtest/gtest.h>

namespace {

TEST(MemoLines, QuebrasDeLinhaDeTodosOsTipos) {
    struct Caso {
        const char* texto;
        std::vector<std::string> linhas;
    };
    const Caso casos[] = {
        {"", {""}},
        {"a", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\rb\nc", {"a", "b", "c"}},
        {"titulo\r\ntexto\r\n\r\n", {"titulo", "texto", ""}},
    };
    for (const auto& caso : casos) {
        ui::MemoLines memo;
        memo.add(caso.texto);
        EXPECT_EQ(memo.lines(), caso.linhas) << caso.texto;
    }
}

}  // namespace
