// The recipient's e-mail check: accepted, or refused blaming the right character.
#include "cte/builders/verificacao_email.h"

#include <gtest/gtest.h>

namespace cte::builders {
namespace {

struct CasoEmail {
    const char* endereco;
    bool aceito;
    std::size_t posicao;
    const char* caractere;
};

const CasoEmail casos[] = {
    {"fiscal@metalpaulista.com.br", true, 27, "r"},
    {"FISCAL@METALPAULISTA.COM.BR", true, 27, "r"},  // lowered before the tests
    {"joao d@x.com", false, 5, " "},                 // fifth character is a blank
    {"joao@xcom", false, 9, "m"},                    // no dot after @: whole scan, last blamed
    {"semarroba.com", false, 13, "m"},
    {"joao@x.com.", false, 11, "."},   // refused by the last character, which is blamed
    {"d'avila@x.com", true, 13, "m"},  // apostrophe allowed
    {"a@.b", true, 4, "b"},            // two-character domain with its dot
    {"a@b", false, 3, "b"},
    {"jo,ao@x.com", false, 3, ","},
    {"joão@x.com", false, 3, "ã"},       // Latin-1 letters refused, blamed by position
    {"jo€@x.com", false, 3, "€"},        // Windows-1252 extras refused
    {"jo\u00a0o@x.com", true, 10, "m"},  // the no-break space is not in the refused set
    {"x\x7f@y.com", false, 2, "\x7f"},
    {"   ", false, 0, ""},
    {"", false, 0, ""},
};

class VerificarEmail : public testing::TestWithParam<CasoEmail> {};

TEST_P(VerificarEmail, AcceptsOrBlamesTheRightCharacter) {
    const ResultadoEmail resultado = verificarEmail(GetParam().endereco);
    EXPECT_EQ(resultado.aceito, GetParam().aceito);
    EXPECT_EQ(resultado.posicao, GetParam().posicao);
    EXPECT_EQ(resultado.caractere, GetParam().caractere);
}

INSTANTIATE_TEST_SUITE_P(Casos, VerificarEmail, testing::ValuesIn(casos));

TEST(MensagemEmailInvalido, NamesAddressPositionAndCharacter) {
    const char* endereco = "joao d@x.com";
    EXPECT_EQ(mensagemEmailInvalido(endereco, verificarEmail(endereco)),
              " \rEmail joao d@x.com inválido. Caracter inválido :(5º) =   \r\n Não foi póssivel "
              "enviar por email");
}

}  // namespace
}  // namespace cte::builders
