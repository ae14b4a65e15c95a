// The country table shipped with the program: names by code, bad files named by line.
#include "cte/builders/paises.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace cte::builders {
namespace {

// QV_PROGRAM_DIR has to be defined by the build as a string, so the test reads the real table and
// not a copy.
const std::filesystem::path kTabelaDoPrograma =
    std::filesystem::path(QV_PROGRAM_DIR) / "paises_bacen.csv";

// An empty name means that the code is expected to be unknown.
struct CasoPais {
    int codigo;
    const char* nome;
};

class PaisDaTabelaDoPrograma : public testing::TestWithParam<CasoPais> {};

TEST_P(PaisDaTabelaDoPrograma, CodeGivesItsNameInCapitalsOrNothing) {
    // Static, so the file is parsed once for the whole set of parameters.
    static const TabelaPaises tabela = TabelaPaises::carregar(kTabelaDoPrograma);
    EXPECT_EQ(tabela.nome(GetParam().codigo), GetParam().nome);
}

// The names are compared as stored, double blank and accents included. Zero, 1059 right beside the
// valid 1058, and a negative code must give an empty name and no exception.
INSTANTIATE_TEST_SUITE_P(Codigos, PaisDaTabelaDoPrograma,
                         testing::Values(CasoPais{1058, "BRASIL"}, CasoPais{132, "AFEGANISTAO"},
                                         CasoPais{175, "ALBANIA, REPUBLICA  DA"},
                                         CasoPais{7600, "SUDÃO DO SUL"}, CasoPais{8907, "ZAMBIA"},
                                         CasoPais{0, ""}, CasoPais{1059, ""}, CasoPais{-1058, ""}));

TEST(TabelaPaises, ShippedNamesHaveNoSmallLetters) {
    const std::string conteudo = testing_support::lerArquivo(kTabelaDoPrograma);
    // The header is in small letters and would fail the search, so it is cut off first.
    const std::string nomes = conteudo.substr(conteudo.find('\n') + 1);  // past the header
    // A sample of letters, not the whole alphabet. Accented ones are searched as strings because
    // in UTF-8 they take more than one byte.
    for (const char* minusculas : {"a", "b", "e", "i", "o", "u", "z", "ã", "é", "ç", "ô"}) {
        EXPECT_EQ(nomes.find(minusculas), std::string::npos) << minusculas;
    }
}

// Covers a file with Windows line ends and an empty line in the middle. 0639 has to be read as
// decimal 639, so the leading zero neither matters nor means octal.
TEST(TabelaPaises, CarriageReturnsAndBlankLinesAreIgnored) {
    testing_support::PastaTemporaria pasta;
    testing_support::gravarArquivo(pasta.caminho() / "p.csv",
                                   "codigo;nome\r\n1058;BRASIL\r\n\r\n0639;EQUADOR\r\n");
    const auto tabela = TabelaPaises::carregar(pasta.caminho() / "p.csv");
    EXPECT_EQ(tabela.nome(1058), "BRASIL");
    EXPECT_EQ(tabela.nome(639), "EQUADOR");
}

class TabelaPaisesInvalida : public testing::TestWithParam<const char*> {};

TEST_P(TabelaPaisesInvalida, IsRefusedNamingTheFileAndLine) {
    testing_support::PastaTemporaria pasta;
    const auto arquivo = pasta.caminho() / "paises.csv";
    testing_support::gravarArquivo(arquivo, GetParam());
    try {
        TabelaPaises::carregar(arquivo);
        FAIL() << "accepted";
    } catch (const std::runtime_error& erro) {
        EXPECT_NE(std::string(erro.what()).find(arquivo.string() + ", linha 3"), std::string::npos)
            << erro.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Linhas, TabelaPaisesInvalida,
                         testing::Values("codigo;nome\n1058;BRASIL\nBRASIL\n",
                                         "codigo;nome\n1058;BRASIL\n10x8;BRASIL\n",
                                         "codigo;nome\n1058;BRASIL\n;SEM CODIGO\n",
                                         "codigo;nome\n1058;BRASIL\n1058;REPETIDO\n"));

TEST(TabelaPaises, MissingFileIsNamed) {
    testing_support::PastaTemporaria pasta;
    // The folder is new and this file is not created in it, so it is certain to be missing.
    const auto arquivo = pasta.caminho() / "nenhum.csv";
    try {
        TabelaPaises::carregar(arquivo);
        FAIL() << "accepted";
    } catch (const std::runtime_error& erro) {
        EXPECT_NE(std::string(erro.what()).find(arquivo.string()), std::string::npos);
    }
}

}  // namespace
}  // namespace cte::builders
