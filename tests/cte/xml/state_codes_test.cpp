// State codes: the IBGE table both ways, the extra codes and abroad, unknowns.
#include "cte/xml/state_codes.h"

#include <gtest/gtest.h>

namespace {

using namespace cte::xml;

// Checks the state code functions against a table of abbreviations and codes, in both directions.
// Each pair goes through the two conversions and the two validity checks, so the four functions
// must agree. The remaining tests cover what the table leaves out: codes that convert one way
// only, abroad, unknown input, blanks and lower case.
struct Estado {
    const char* sigla;
    int codigo;
};

const Estado estadosIBGE[] = {
    {"RO", 11}, {"AC", 12}, {"AM", 13}, {"RR", 14}, {"PA", 15}, {"AP", 16}, {"TO", 17},
    {"MA", 21}, {"PI", 22}, {"CE", 23}, {"RN", 24}, {"PB", 25}, {"PE", 26}, {"AL", 27},
    {"SE", 28}, {"BA", 29}, {"MG", 31}, {"ES", 32}, {"RJ", 33}, {"SP", 35}, {"PR", 41},
    {"SC", 42}, {"RS", 43}, {"MS", 50}, {"MT", 51}, {"GO", 52}, {"DF", 53},
};

TEST(CodigosUF, TabelaDoIBGENosDoisSentidos) {
    for (const auto& estado : estadosIBGE) {
        EXPECT_EQ(UFparaCodigo(estado.sigla), estado.codigo) << estado.sigla;
        EXPECT_EQ(CodigoParaUF(estado.codigo), estado.sigla) << estado.codigo;
        EXPECT_TRUE(CodigoUFValido(estado.codigo)) << estado.codigo;
        EXPECT_TRUE(UFValida(estado.sigla)) << estado.sigla;
    }
}

TEST(CodigosUF, CodigosExtrasEEstrangeiro) {
    EXPECT_EQ(CodigoParaUF(90), "DF");
    EXPECT_EQ(CodigoParaUF(91), "DF");
    EXPECT_TRUE(CodigoUFValido(90));
    EXPECT_TRUE(CodigoUFValido(91));
    EXPECT_EQ(UFparaCodigo("DF"), 53);  // never 90 or 91

    // EX gives the same 0 as an unknown abbreviation; only UFValida tells them apart.
    EXPECT_EQ(UFparaCodigo("EX"), 0);
    EXPECT_TRUE(UFValida("EX"));
    EXPECT_EQ(CodigoParaUF(0), "");
}

TEST(CodigosUF, DesconhecidosDaoZeroOuVazio) {
    for (const char* sigla : {"", "XX", "S", "SPX", "BR"}) {
        EXPECT_EQ(UFparaCodigo(sigla), 0) << sigla;
        EXPECT_FALSE(UFValida(sigla)) << sigla;
    }
    // These include neighbours of real codes, such as 18 and 34, and -35, whose sign must not be
    // dropped.
    for (int codigo : {0, 10, 18, 30, 34, 54, 89, 92, 99, -35}) {
        EXPECT_EQ(CodigoParaUF(codigo), "") << codigo;
        EXPECT_FALSE(CodigoUFValido(codigo)) << codigo;
    }
}

TEST(CodigosUF, SiglaComBrancosOuMinusculas) {
    // DBF character fields come padded with blanks.
    EXPECT_EQ(UFparaCodigo("SP "), 35);
    // Blanks are ignored in front as well as behind.
    EXPECT_EQ(UFparaCodigo(" rs"), 43);
    EXPECT_TRUE(UFValida("ex "));
}

}  // namespace
