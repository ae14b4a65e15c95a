// The user stamp: day and month, three characters of the user, hour and unpadded minute.

#include <gtest/gtest.h>

#include "records/carimbo_usuario.h"

namespace {

struct CasoCarimbo {
    int dia, mes, hora, minuto;
    const char* usuario;
    const char* esperado;
};

class CarimboUsuarioTest : public ::testing::TestWithParam<CasoCarimbo> {};

TEST_P(CarimboUsuarioTest, DataUsuarioEHora) {
    const CasoCarimbo& caso = GetParam();
    const platform::TDateTime agora =
        platform::encodeDateTime({2026, caso.mes, caso.dia, caso.hora, caso.minuto, 42, 0});
    EXPECT_EQ(records::CarimboUsuario(caso.usuario, agora), caso.esperado);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, CarimboUsuarioTest,
    ::testing::Values(CasoCarimbo{5, 3, 14, 7, "ABCD", "0503ABC147"},
                      // A two-digit minute fills the four characters of the time.
                      CasoCarimbo{5, 3, 14, 35, "ABCD", "0503ABC1435"},
                      CasoCarimbo{31, 12, 9, 5, "AB", "3112AB095"},
                      CasoCarimbo{1, 1, 0, 0, "", "0101000"}));

}  // namespace
