#include "cte/xml/contingency_key.h"

#include <gtest/gtest.h>

namespace {

using cte::xml::DadosChaveContingencia;
using cte::xml::GerarChaveContingencia;

platform::TDateTime dia(int d) {
    return platform::encodeDateTime({.year = 2026, .month = 12, .day = d, .hour = 23});
}

TEST(GerarChaveContingencia, TabelaDeChaves) {
    struct Caso {
        const char* descricao;
        DadosChaveContingencia dados;
        const char* chave;
    };
    const Caso casos[] = {
        {"normal, com ICMS",
         {3550308, "SP", "11.222.333/0001-81", 1, 123456, true, false, dia(14)},
         "350112223330001810000000012345612141"},
        {"tomador estrangeiro em FS-DA",
         {9999999, "EX", "12345678000199", 5, 0, false, false, dia(1)},
         "995000000000000000000000000000022016"},
        {"tomador estrangeiro com sigla em minúsculas e brancos",
         {9999999, "ex ", "", 5, 0, false, false, dia(1)},
         "995000000000000000000000000000022016"},
        {"CPF em contingência, ICMS de outra UF",
         {4314902, "RS", "111.444.777-35", 2, 99, false, true, dia(31)},
         "432000111444777350000000000009921315"},
        {"DPEC conta como contingência",
         {3304557, "RJ", "11222333000181", 4, 1000000, true, true, dia(9)},
         "332112223330001810000000100000011091"},
    };
    for (const auto& caso : casos) {
        const std::string chave = GerarChaveContingencia(caso.dados);
        EXPECT_EQ(chave, caso.chave) << caso.descricao;
        EXPECT_EQ(chave.size(), 36u) << caso.descricao;
    }
}

TEST(GerarChaveContingencia, FormaDeEmissaoNaTerceiraPosicao) {
    struct Caso {
        int tpEmis;
        char forma;
    };
    const Caso casos[] = {{1, '0'}, {2, '2'}, {3, '0'}, {4, '2'}, {5, '5'},
                          {6, '0'}, {7, '0'}, {8, '0'}, {9, '0'}};
    for (const auto& caso : casos) {
        DadosChaveContingencia dados{3550308, "SP",  "11222333000181", caso.tpEmis, 100, false,
                                     false,   dia(5)};
        EXPECT_EQ(GerarChaveContingencia(dados)[2], caso.forma) << caso.tpEmis;
    }
}

}  // namespace
