// Cutting a party's addresses to the CT-e's 60 characters without breaking one.
#include "cte/builders/email_documento.h"

#include <gtest/gtest.h>

namespace cte::builders {
namespace {

TEST(EmailDoDocumento, KeepsWholeAddressesUpToSixtyCharacters) {
    const std::string a = std::string(20, 'a') + "@x.com.br";  // 29 characters
    const std::string b = std::string(21, 'b') + "@y.com.br";  // 30 characters
    struct Caso {
        std::string coluna, esperado;
    };
    const Caso casos[] = {
        {"", ""},
        {"   ", ""},
        {" fiscal@empresa.com.br ", "fiscal@empresa.com.br"},
        {a + ";" + b, a + ";" + b},                  // exactly 60
        {a + ";" + b + "x", a},                      // 61: the second no longer fits
        {a + " ; " + b, a + ";" + b},                // blanks around each are dropped
        {a + ";;" + b, a + ";" + b},                 // an empty item is skipped
        {a + "," + b, a + "," + b},                  // the separator is kept
        {std::string(61, 'c') + "@x.com;" + a, ""},  // the first cannot fit whole
        {std::string(49, 'd') + "@ç.com.br", std::string(49, 'd') + "@ç.com.br"},  // 60 chars
    };
    for (const Caso& caso : casos) {
        EXPECT_EQ(emailDoDocumento(caso.coluna), caso.esperado) << caso.coluna;
    }
}

}  // namespace
}  // namespace cte::builders
