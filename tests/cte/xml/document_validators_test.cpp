// CNPJ and CPF check digits, with and without punctuation.
#include "cte/xml/document_validators.h"

#include <gtest/gtest.h>

namespace {

using cte::xml::ValidarCNPJ;
using cte::xml::ValidarCPF;

struct Caso {
    const char* numero;
    bool valido;
};

TEST(ValidarCNPJ, RegrasFederais) {
    const Caso casos[] = {
        {"11222333000181", true},
        {"11.222.333/0001-81", true},
        {" 11.222.333/0001-81 ", true},
        {"04661099069590", true},  // second digit 0 (remainder below 2)
        {"84830401198090", true},
        {"09005474995208", true},
        {"00000000000191", true},
        {"11222333000182", false},  // wrong second digit
        {"11222333000191", false},  // wrong first digit
        {"00000000000000", false},  // all equal: passes the arithmetic, never issued
        {"11111111111111", false},
        {"99999999999999", false},
        {"1122233300018", false},  // 13 digits
        {"112223330001810", false},
        {"", false},
        {"11222333000181X", false},  // a letter is not punctuation
        // The alphanumeric CNPJ: letters in the first twelve, worth their code less 48.
        {"12ABC34501DE35", true},
        {"12.ABC.345/01DE-35", true},
        {"12abc34501de35", true},
        {"12ABC34501DE36", false},  // wrong second digit
        {"12ABC34501DE45", false},  // wrong first digit
        {"12ABC34501DEA5", false},  // a check digit is never a letter
        {"12ABC34501D?35", false},
        {"AAAAAAAAAAAAAA", false},
        {"11,222,333/0001-81", false},
        {"11144477735", false},  // a CPF is not a CNPJ
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(ValidarCNPJ(caso.numero), caso.valido) << caso.numero;
    }
}

TEST(ValidarCPF, RegrasFederais) {
    const Caso casos[] = {
        {"11144477735", true},     {"111.444.777-35", true},
        {"52559446103", true},  // second digit 0
        {"13008369030", true},     {"86091524801", true},
        {"00000000191", true},     {"11144477736", false},
        {"11144477745", false},    {"00000000000", false},
        {"55555555555", false},    {"1114447773", false},
        {"111444777350", false},   {"", false},
        {"111.444.777-3A", false}, {"11222333000181", false},
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(ValidarCPF(caso.numero), caso.valido) << caso.numero;
    }
}

}  // namespace
