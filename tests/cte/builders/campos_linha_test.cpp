// Reading the query's text columns as the host does: integers and separator-free text.
#include "cte/builders/campos_linha.h"
#include "platform/texto_campo.h"

#include <gtest/gtest.h>

namespace cte::builders {
namespace {

// Checks that column text becomes an integer only when all of it, blanks at the ends aside, is a
// signed number that fits an int, and that the text helpers drop separators and outer blanks.
TEST(CamposLinha, IntegersAsTheHostReadsThem) {
    const std::pair<const char*, std::optional<int>> casos[] = {
        {"000101", 101},
        {" 12 ", 12},
        {"-5", -5},
        {"+7", 7},
        {"", std::nullopt},
        {"6.353", std::nullopt},
        {"1a", std::nullopt},
        {"2147483647", 2147483647},
        {"2147483648", std::nullopt},
        {"-", std::nullopt},
    };
    for (const auto& [texto, esperado] : casos) {
        EXPECT_EQ(inteiroOpcional(texto), esperado) << texto;
        // What the optional form turns into nullopt, the required one must throw on; 2147483648 is
        // one past the largest int.
        if (!esperado) {
            EXPECT_THROW(inteiroObrigatorio(texto, "X"), std::invalid_argument) << texto;
        }
    }
}

TEST(CamposLinha, TextHelpers) {
    EXPECT_EQ(retirarSeparadores("244.123.456-119"), "244123456119");
    EXPECT_EQ(semCaractere("BRA-2E19", '-'), "BRA2E19");
    // The blank between X and Y stays.
    EXPECT_EQ(platform::trim(" \t X Y \r\n"), "X Y");
    EXPECT_TRUE(emBranco(" \t\r\n"));
}

}  // namespace
}  // namespace cte::builders
