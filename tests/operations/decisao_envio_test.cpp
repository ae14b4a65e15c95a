// The last answer kept on a bill decides between sending and consulting, by back-end.

#include "operations/decisao_envio.h"

#include <gtest/gtest.h>

namespace operations {
namespace {

using db::Banco;

// Code and receipt are text as stored on the bill, so blanks, padding and non-numeric codes can
// occur and have their own rows.
struct Caso {
    Banco tipo;
    const char* codigo;
    const char* recibo;
    DecisaoEnvio esperado;
};

// Pairs of rows change one thing at a time. Code 104 consults on Firebird but transmits on DBF;
// 212 without a receipt renews the time on Firebird but only transmits on DBF. An empty,
// out-of-range or non-numeric code such as "10A" falls back to transmitting, while "  100 " is
// trimmed and still consults.
const Caso casos[] = {
    {Banco::Dbf, "", "", DecisaoEnvio::Transmitir},
    {Banco::Dbf, "100", "351000000000001", DecisaoEnvio::Consultar},
    {Banco::Dbf, "103", "351000000000001", DecisaoEnvio::Consultar},
    {Banco::Dbf, "104", "351000000000001", DecisaoEnvio::Transmitir},  // DBF stops at 103
    {Banco::Firebird, "104", "351000000000001", DecisaoEnvio::Consultar},
    {Banco::Dbf, "206", "351000000000001", DecisaoEnvio::Consultar},
    {Banco::Firebird, "206", "", DecisaoEnvio::Consultar},
    // DBF: an answer without its receipt does not count.
    {Banco::Dbf, "100", "   ", DecisaoEnvio::Transmitir},
    {Banco::Dbf, "212", "351000000000001", DecisaoEnvio::RenovarHoraETransmitir},
    {Banco::Dbf, "212", "", DecisaoEnvio::Transmitir},
    {Banco::Firebird, "212", "", DecisaoEnvio::RenovarHoraETransmitir},
    {Banco::Dbf, "217", "351000000000001", DecisaoEnvio::Transmitir},
    {Banco::Dbf, "99", "351000000000001", DecisaoEnvio::Transmitir},
    {Banco::Firebird, "10A", "", DecisaoEnvio::Transmitir},
    {Banco::Dbf, "  100 ", "351000000000001", DecisaoEnvio::Consultar},
};

class DecisaoEnvioTeste : public ::testing::TestWithParam<Caso> {};

TEST_P(DecisaoEnvioTeste, PelaUltimaResposta) {
    const Caso& caso = GetParam();
    // The parameter is a plain struct, so the back-end, code and receipt are added to the message
    // to show which row failed.
    EXPECT_EQ(decisaoEnvio(caso.tipo, caso.codigo, caso.recibo), caso.esperado)
        << (caso.tipo == Banco::Dbf ? "DBF " : "Firebird ") << caso.codigo << " / " << caso.recibo;
}

INSTANTIATE_TEST_SUITE_P(Casos, DecisaoEnvioTeste, ::testing::ValuesIn(casos));

}  // namespace
}  // namespace operations
