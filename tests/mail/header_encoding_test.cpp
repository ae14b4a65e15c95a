// Header words that survive any mail reader: plain text kept, anything else encoded in words a
// reader decodes back to the same characters.

#include <gtest/gtest.h>

#include "mail/header_encoding.h"
#include "support/run_program.h"

namespace {

// Python's header decoder, not ours, reads the result back.
std::string decodificado(const std::string& cabecalho) {
    // The header travels as a program argument, so no shell or Python quoting touches it, and
    // end='' keeps print from adding a newline that would spoil the comparison.
    return testing_support::executarPrograma(
               "/usr/bin/python3",
               {"-c",
                "import sys, email.header\n"
                "print(str(email.header.make_header(email.header.decode_header(sys.argv[1]))), "
                "end='')",
                cabecalho})
        .out;
}

struct Caso {
    const char* texto;
    bool codificado;
};

class PalavraCabecalho : public ::testing::TestWithParam<Caso> {};

TEST_P(PalavraCabecalho, VoltaAoMesmoTexto) {
    const std::string resultado = mail::encodeHeaderWord(GetParam().texto);
    EXPECT_EQ(resultado.starts_with("=?UTF-8?B?"), GetParam().codificado) << resultado;
    // Takes each folded line in turn. "\r\n " is three characters, hence the step of 3; on the
    // last line find gives npos, min turns it into the size, and the step then ends the loop. 75
    // is the longest encoded word RFC 2047 allows.
    for (std::size_t inicio = 0; inicio < resultado.size();) {
        const std::size_t fim = std::min(resultado.find("\r\n ", inicio), resultado.size());
        EXPECT_LE(fim - inicio, 75u) << resultado;
        inicio = fim + 3;
    }
    EXPECT_EQ(decodificado(resultado), GetParam().texto);
}

// The long name needs more than one encoded word. The last text already looks like an encoded
// word: left plain, a reader would decode it, so it has to be encoded itself.
INSTANTIATE_TEST_SUITE_P(
    Textos, PalavraCabecalho,
    ::testing::Values(Caso{"CT-e 101 serie 1", false}, Caso{"Relatório", true},
                      Caso{"Carta de Correção 1 do CT-e 101 série 001", true},
                      Caso{"Transportes São João Ação Ônibus Caminhões Ltda - conhecimentos de "
                           "transporte eletrônicos emitidos em março",
                           true},
                      Caso{"=?UTF-8?B?abc?=", true}));

TEST(Mailbox, NomeEntreAspasOuCodificado) {
    EXPECT_EQ(mail::mailbox("", "a@b.com"), "<a@b.com>");
    // The inner quotes gain a backslash, so CT-e "X" becomes "CT-e \"X\"" inside its own quotes.
    EXPECT_EQ(mail::mailbox("CT-e \"X\"", "a@b.com"), "\"CT-e \\\"X\\\"\" <a@b.com>");
    EXPECT_EQ(mail::mailbox("Relatório", "a@b.com"),
              mail::encodeHeaderWord("Relatório") + " <a@b.com>");
}

}  // namespace
