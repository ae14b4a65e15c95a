// The key's numeric code: eight distinct random digits, and when a given code is kept.
#include "cte/xml/numeric_code.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "cte/xml/dfe_exception.h"

namespace {

using namespace cte::xml;

TEST(GeraNumeroAleatorio, OitoDigitosDistintosDeZeroAOito) {
    std::set<char> primeiros;
    std::set<std::string> codigos;
    constexpr int sorteios = 3000;
    for (int i = 0; i < sorteios; ++i) {
        const std::string codigo = GeraNumeroAleatorio();
        ASSERT_EQ(codigo.size(), 8u) << codigo;
        ASSERT_EQ(std::set<char>(codigo.begin(), codigo.end()).size(), 8u) << codigo;
        for (const char c : codigo) {
            ASSERT_TRUE(c >= '0' && c <= '8') << codigo;
        }
        primeiros.insert(codigo[0]);
        codigos.insert(codigo);
    }
    // Every digit 0-8 can lead (a code may start with 0), and draws do not repeat one code.
    EXPECT_EQ(primeiros.size(), 9u);
    EXPECT_GT(codigos.size(), static_cast<std::size_t>(sorteios * 9 / 10));
}

TEST(ResolverCodigoNumerico, RegrasDoCodigoDaChave) {
    struct Caso {
        int cCT;
        std::vector<int> sorteados;  // what the generator returns, in order
        int esperado;
    };
    const Caso casos[] = {
        {12345678, {}, 12345678},
        {1, {}, 1},
        {0, {77}, 77},
        {0, {0, 0, 99999998}, 99999998},  // drawn again until not zero
        {-1, {0, 5}, 5},
        {-2, {}, 0},
        {123456789, {}, 123456789},  // the key cuts it, not this rule
    };
    for (const auto& caso : casos) {
        std::size_t proximo = 0;
        const SorteioCodigo sortear = [&] {
            EXPECT_LT(proximo, caso.sorteados.size()) << "sorteio a mais para " << caso.cCT;
            return proximo < caso.sorteados.size() ? caso.sorteados[proximo++] : 1;
        };
        EXPECT_EQ(ResolverCodigoNumerico(caso.cCT, sortear), caso.esperado) << caso.cCT;
        EXPECT_EQ(proximo, caso.sorteados.size()) << caso.cCT;
    }
}

TEST(ResolverCodigoNumerico, AbaixoDeMenosDoisNaoGeraChave) {
    for (int cCT : {-3, -100}) {
        try {
            ResolverCodigoNumerico(cCT);
            ADD_FAILURE() << cCT;
        } catch (const DFeException& erro) {
            EXPECT_STREQ(erro.what(), "Código Numérico inválido, Chave não Gerada");
        }
    }
}

TEST(ResolverCodigoNumerico, SorteioPadraoNuncaDaZeroNemPassaDoLimite) {
    for (int i = 0; i < 2000; ++i) {
        const int codigo = ResolverCodigoNumerico(0);
        ASSERT_GT(codigo, 0);
        ASSERT_LE(codigo, 99999998);
    }
}

}  // namespace
