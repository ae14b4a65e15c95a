// The recipients of a CT-e's mail, in the order the mailer receives them.

#include <gtest/gtest.h>

#include <string>

#include "cte/builders/banco_falso.h"
#include "operations/destinatarios.h"

namespace {

using cte::builders::teste::LinhasFalsas;
using cte::builders::teste::Registro;

// One bill with its configured addresses and the exact list expected, separators included.
struct CasoLista {
    const char* nome;
    Registro emails;  // only the filled columns; the rest are blank
    const char* backup;
    const char* empresa;
    const char* esperado;
    // The default lets the rows leave this out; only the lot row at the end sets it.
    operations::PartesEmail partes = operations::PartesEmail::Todas;
};

// Every address column exists and is filled with 60 spaces, as in a fixed-width table. The code
// under test must therefore recognise blanks as no address, not just an empty string.
Registro semEmails() {
    Registro linha;
    for (const char* parte : {"DES", "REM", "EXP", "REC", "OUT"}) {
        linha[std::string("EMAIL_") + parte] = std::string(60, ' ');
        linha[std::string("EMAIL2_") + parte] = std::string(60, ' ');
    }
    return linha;
}

class ListaDestinatariosTest : public ::testing::TestWithParam<CasoLista> {};

TEST_P(ListaDestinatariosTest, Lista) {
    Registro linha = semEmails();
    // The row's own columns replace the blank ones, so a case names only the addresses it is
    // about.
    for (const auto& [coluna, valor] : GetParam().emails) {
        linha[coluna] = valor;
    }
    LinhasFalsas conhecimento({linha});
    // next() moves to the first row; the columns are read from there.
    ASSERT_TRUE(conhecimento.next());
    EXPECT_EQ(operations::listaDestinatarios(conhecimento, GetParam().backup, GetParam().empresa,
                                             GetParam().partes),
              GetParam().esperado);
}

// Pads an address to the column width, so the expected lists also prove that the trailing spaces
// are trimmed.
db::Value email(const char* valor) {
    std::string texto(valor);
    texto.resize(60, ' ');  // as a DBF column keeps it
    return texto;
}

INSTANTIATE_TEST_SUITE_P(
    Casos, ListaDestinatariosTest,
    ::testing::Values(
        CasoLista{"NadaAlemDaEmpresa", {}, "", "cte@empresa.com.br", "cte@empresa.com.br"},
        CasoLista{"Nenhum", {}, " ", " ", ""},
        CasoLista{"SoBackup", {}, "backup@empresa.com.br", "", "backup@empresa.com.br"},
        CasoLista{
            "DestinatarioSemSegundo", {{"EMAIL_DES", email("des@a.com")}}, "", "", "des@a.com;"},
        CasoLista{"TodasAsPartesNaOrdem",
                  {{"EMAIL_DES", email("des@a.com")},
                   {"EMAIL2_DES", email("des2@a.com")},
                   {"EMAIL_REM", email("rem@a.com")},
                   {"EMAIL2_REM", email("rem2@a.com")},
                   {"EMAIL_EXP", email("exp@a.com")},
                   {"EMAIL_REC", email("rec@a.com")},
                   {"EMAIL2_REC", email("rec2@a.com")},
                   {"EMAIL_OUT", email("out@a.com")}},
                  "bk@e.com",
                  "emp@e.com",
                  "des@a.com;des2@a.com;rem@a.com;rem2@a.com;exp@a.com;;rec@a.com;rec2@a.com;"
                  "out@a.com;;bk@e.com;emp@e.com"},
        // A second address alone does not bring its party in.
        CasoLista{"SegundoSemPrimeiroIgnorado",
                  {{"EMAIL2_DES", email("des2@a.com")}, {"EMAIL_REM", email("rem@a.com")}},
                  "",
                  "emp@e.com",
                  "rem@a.com;;emp@e.com"},
        // The lot send mails the recipient and the sender only.
        CasoLista{"LoteSoDestinatarioERemetente",
                  {{"EMAIL_DES", email("des@a.com")},
                   {"EMAIL_REM", email("rem@a.com")},
                   {"EMAIL2_REM", email("rem2@a.com")},
                   {"EMAIL_EXP", email("exp@a.com")},
                   {"EMAIL_OUT", email("out@a.com")}},
                  "bk@e.com",
                  "emp@e.com",
                  "des@a.com;;rem@a.com;rem2@a.com;bk@e.com;emp@e.com",
                  operations::PartesEmail::DestinatarioERemetente}),
    [](const auto& caso) { return std::string(caso.param.nome); });

}  // namespace
