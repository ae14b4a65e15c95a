// The key asked of the portal for a bill's protocol, with the bill's kept numeric code.
#include "operations/consulta_protocolo.h"

#include <gtest/gtest.h>

#include "cte/xml/access_key.h"

namespace {

// The key the portal is asked for: normal emission, the kept numeric code, the bill's month.
TEST(ChaveDoProtocolo, CodigoNumericoDoConhecimento) {
    struct Caso {
        const char* chaveCte;
        const char* numerico;  // key characters 36 to 43
    };
    const Caso casos[] = {
        {"112345678", "12345678"},
        {"512345678", "12345678"},  // the emission type of CHAVE_CTE is not used
        {"", "00000000"},
    };
    for (const Caso& caso : casos) {
        const std::string chave = operations::chaveDoProtocolo(
            "SP", "23.456.789/0001-95", "000101", "001",
            {.chaveCte = caso.chaveCte, .tipoEmissao = "1", .data = db::Date{2026, 12, 11}});
        ASSERT_EQ(chave.size(), 44u) << caso.chaveCte;
        EXPECT_EQ(chave.substr(0, 34), "3526122345678900019557001000000101") << caso.chaveCte;
        EXPECT_EQ(chave.substr(34, 1), "1") << caso.chaveCte;
        EXPECT_EQ(chave.substr(35, 8), caso.numerico) << caso.chaveCte;
        EXPECT_TRUE(cte::xml::ConferirChaveAcesso(chave)) << chave;
    }
}

}  // namespace
