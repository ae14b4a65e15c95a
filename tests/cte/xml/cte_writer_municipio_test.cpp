// Municipality codes: the IBGE check digit and its known exceptions.
#include <gtest/gtest.h>

#include "cte/xml/codigo_municipio.h"

namespace cte::xml {
namespace {

struct CasoMunicipio {
    int codigo;
    bool valido;
};

class CodigoMunicipio : public ::testing::TestWithParam<CasoMunicipio> {};

TEST_P(CodigoMunicipio, DigitoIBGEEExcecoes) {
    EXPECT_EQ(CodigoMunicipioValido(GetParam().codigo), GetParam().valido) << GetParam().codigo;
}

INSTANTIATE_TEST_SUITE_P(
    Casos, CodigoMunicipio,
    ::testing::Values(CasoMunicipio{3509502, true},   // Campinas
                      CasoMunicipio{3550308, true},   // São Paulo: a product 10 counts 1
                      CasoMunicipio{5300108, true},   // Brasília
                      CasoMunicipio{3509503, false},  // wrong check digit
                      CasoMunicipio{9999999, true},   // abroad
                      CasoMunicipio{5203939, true},   // issued against the rule
                      CasoMunicipio{5203930, false},  // its six digits, another last digit
                      CasoMunicipio{2201919, true}, CasoMunicipio{4305871, true},
                      CasoMunicipio{8000002, false},  // no such state
                      CasoMunicipio{3500006, false},  // "0000" in positions 3 to 6
                      CasoMunicipio{350950, false},   // six digits
                      CasoMunicipio{0, false}));

}  // namespace
}  // namespace cte::xml
