// The characters of the identifiers that name files: a key's letters kept, numeric ones as before.
#include "cte/xml/digits.h"

#include <gtest/gtest.h>

#include <string>

#include "cte/xml/access_key.h"
#include "platform/date_time.h"

namespace {

using namespace cte::xml;

// Builds the same key for any CNPJ, so two results differ only in the CNPJ and the check digit.
// Model 57 and emission type 1 appear in the key although they are not set here.
std::string chaveDoEmitente(const std::string& cnpj) {
    return MontarChaveAcesso({.cUF = 35,
                              .dhEmi = platform::encodeDateTime({2026, 12, 10, 14, 30, 0}),
                              .CNPJ = cnpj,
                              .serie = 1,
                              .nCT = 123,
                              .cCT = 12345678});
}

TEST(CaracteresDoIdentificador, EventoChaveEInutilizacao) {
    const std::string alfanumerica = chaveDoEmitente("12ABC34501DE35");
    const std::string numerica = chaveDoEmitente("11222333000181");
    // An assertion, because the expected texts below are built from this key. It reads 35, 2612,
    // the CNPJ, 57, 001, 000000123, 1, 12345678 and check digit 9: with A worth 17 the weighted
    // sum is 849, which leaves 2 modulo 11, and 11 - 2 = 9.
    ASSERT_EQ(alfanumerica, "35261212ABC34501DE35570010000001231123456789");
    struct Caso {
        std::string id, esperado;
    };
    // The ID and CTe prefixes go while letters inside the CNPJ stay.
    const Caso casos[] = {
        {"ID110110" + alfanumerica + "01", "110110" + alfanumerica + "01"},
        {"ID110111" + alfanumerica + "001", "110111" + alfanumerica + "001"},
        {"CTe" + alfanumerica, alfanumerica},
        {"ID3526" + std::string("12ABC34501DE35") + "57001000000001000000009",
         "3526" + std::string("12ABC34501DE35") + "57001000000001000000009"},
        {"ID110110" + numerica + "01", "110110" + numerica + "01"},
        {"CTe" + numerica, numerica},
        {"", ""},
    };
    for (const Caso& caso : casos) {
        EXPECT_EQ(CaracteresDoIdentificador(caso.id), caso.esperado) << caso.id;
    }
    // A numeric identifier names the same file it always has.
    for (const std::string& id :
         {"ID110110" + numerica + "01", "CTe" + numerica, std::string("ID 1101-10/35")}) {
        EXPECT_EQ(CaracteresDoIdentificador(id), SomenteDigitos(id)) << id;
    }
}

}  // namespace
