// Left zero padding of codes: trimmed, padded to size, never cut.
#include "platform/zeros_esquerda.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(ZerosEsquerda, PreencheAteOTamanhoSemCortar) {
    struct Caso {
        const char* texto;
        std::size_t tamanho;
        const char* esperado;
    };
    const Caso casos[] = {
        {"12", 6, "000012"},        {" 12 ", 6, "000012"},   {"123456", 6, "123456"},
        {"1234567", 6, "1234567"},  {"", 3, "000"},          {"1", 3, "001"},
        {"000123", 9, "000000123"}, {"\t12\r\n", 4, "0012"}, {"   ", 3, "000"},
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(ZerosEsquerda(caso.texto, caso.tamanho), caso.esperado) << caso.texto;
    }
}

}  // namespace
}  // namespace platform
