// GerarCTe2 as a whole: where a build is abandoned, what the memo shows, lots kept.
#include "cte/builders/gerar_cte.h"

#include "modelo57_teste.h"

#include <gtest/gtest.h>

namespace cte::builders {
namespace {

using teste::acrescentarParte;
using teste::com;
using teste::linhaModelo57;
using teste::Montagem;
using teste::Registro;

// Heads the message of an abandoned build. The tests prepend it, so the table below holds just the
// part that differs from case to case.
const std::string kTitulo = std::string(33, ' ') + "A V I S O\r\n";

// Every party and point present; the case names the postal code that SICEP lacks.
Registro linhaCompleta() {
    // These codes match the ones given to the parties below, and the expected messages print them
    // before the names.
    Registro linha = com(linhaModelo57(), {{"COD_EXP", std::string("000012")},
                                           {"COD_REC", std::string("000005")},
                                           {"CODCLI_COL", std::string("000009")},
                                           {"CODCLI_ENT", std::string("000007")}});
    // The four parties use postal codes of their own, 11111 to 44444, so that removing one entry
    // breaks that party and no other.
    acrescentarParte(linha, "EXP", "000012", "COOPERRIBEIRÃO", "11111-300", "Campinas", "SP");
    acrescentarParte(linha, "REC", "000005", "ATACADÃO CARIOCA", "22222-500", "Curitiba", "PR");
    acrescentarParte(linha, "COL", "000009", "COLETA LTDA", "33333-000", "Santos", "SP");
    acrescentarParte(linha, "ENT", "000007", "CERRADO GOIANO", "44444-000", "Goiânia", "GO");
    return linha;
}

// One way for a build to be abandoned: which postal code is taken away, under which database, and
// what the user is then told.
struct CasoAbandono {
    const char* descricao;
    // Chooses the wording, as the messages differ between DBF and Firebird.
    db::Banco banco;
    const char* cepAusente;  // five-digit code removed from SICEP
    std::string texto;
};

// The differences in wording are deliberate parts of the expectation. The sender's DBF text has
// "Nome:000001" and no exclamation mark, while Firebird has "Nome: 000001" and ends with one. For
// the dispatcher and the receiver, DBF gives a single sentence without name or postal code.
const CasoAbandono casosAbandono[] = {
    {"emitente DBF", db::Banco::Dbf, "13010",
     "<EMITENTE>\r\n     Nome:TRANSPORTES SERRA AZUL LTDA\r\n     CEP :13010-100\r\n    Código "
     "município não encontrado"},
    {"emitente Firebird", db::Banco::Firebird, "13010",
     "<EMITENTE>\r\n    Nome: TRANSPORTES SERRA AZUL LTDA\r\n    CEP : 13010-100\r\n    Código "
     "município não encontrado!"},
    {"remetente DBF", db::Banco::Dbf, "01310",
     "<REMETENTE>\r\n    Nome:000001 - METALPAULISTA LTDA\r\n    CEP :01310-200\r\n    Código "
     "município não encontrado"},
    {"remetente Firebird", db::Banco::Firebird, "01310",
     "<REMETENTE>\r\n    Nome: 000001 - METALPAULISTA LTDA\r\n    CEP : 01310-200\r\n    Código "
     "município não encontrado!"},
    {"coletador DBF", db::Banco::Dbf, "33333",
     "<COLETADOR>\r\n    Nome:000009 - COLETA LTDA\r\n    CEP :33333-000\r\n    Código município "
     "não encontrado"},
    {"expedidor DBF", db::Banco::Dbf, "11111", "Código do município do EXPEDIDOR não encontrado!"},
    {"expedidor Firebird", db::Banco::Firebird, "11111",
     "<EXPEDIDOR>\r\n    Nome:000012 - COOPERRIBEIRÃO\r\n    CEP :11111-300\r\n    Código "
     "município não encontrado!"},
    {"recebedor DBF", db::Banco::Dbf, "22222", "Código do município do RECEBEDOR não encontrado!"},
    {"recebedor Firebird", db::Banco::Firebird, "22222",
     "<RECEBEDOR>\r\n    Nome:000005 - ATACADÃO CARIOCA\r\n    CEP :22222-500\r\n    Código "
     "município não encontrado!"},
    {"destinatário DBF", db::Banco::Dbf, "80010",
     "<DESTINATÁRIO>\r\n    Nome:000002 - ARAUCÁRIA LTDA\r\n    CEP :80010-010\r\n    Código "
     "município não encontrado"},
    {"entrega Firebird", db::Banco::Firebird, "44444",
     "<CLIENTE ENTREGA>\r\n    Nome: 000007 - CERRADO GOIANO\r\n    CEP : 44444-000\r\n    "
     "Código município não encontrado!"},
};

class Abandono : public testing::TestWithParam<CasoAbandono> {};

TEST_P(Abandono, MunicipalityNotFoundStopsTheBuildWithItsMessage) {
    const CasoAbandono& caso = GetParam();
    Montagem montagem(linhaCompleta(), caso.banco);
    for (const char* cep : {"11111", "22222", "33333", "44444"}) {
        // The made-up codes borrow the entry of 13010, so they resolve to Campinas whatever city
        // the party names. That is enough here, because only a failed lookup matters.
        montagem.banco.ceps[cep] = montagem.banco.ceps["13010"];
    }
    // Has to come after the loop: erased first, 11111 would be put back, and 13010 would no longer
    // have an entry to copy.
    montagem.banco.ceps.erase(caso.cepAusente);
    auto contexto = montagem.contexto();
    GerarCTe2(contexto);

    EXPECT_EQ(montagem.UltimaMensagem, kTitulo + caso.texto + "\r\n\r\n");
    // The count is asserted before the entry is read, because indexing an empty vector is
    // undefined behaviour.
    ASSERT_EQ(montagem.memo.size(), 1u);
    EXPECT_EQ(montagem.memo[0], "Operação abortada");
    // The partly filled document stays in the list.
    ASSERT_EQ(montagem.conhecimentos.Count(), 1u);
    // Together these two show where the build stopped: the numbering had been filled, but the
    // components of the price had not been reached.
    EXPECT_EQ(montagem.conhecimentos[0].CTe.ide.nCT, 101);
    EXPECT_EQ(montagem.conhecimentos[0].CTe.vPrest.Comp.Count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Casos, Abandono, testing::ValuesIn(casosAbandono));

TEST(GerarCTe2, PartyProblemsBeforeTheAbandonAreReplaced) {
    // The empty sender address is there to raise a notice before the recipient's failed lookup
    // ends the build.
    Montagem montagem(com(linhaModelo57(), {{"END_REM", std::string("")}}));
    montagem.banco.ceps.erase("80010");
    auto contexto = montagem.contexto();
    GerarCTe2(contexto);
    // rfind with position 0 can match only at the very start, so a result of 0 means "begins
    // with". The text must open with the title and the recipient, which leaves no room in front
    // for the sender's notice.
    EXPECT_EQ(montagem.UltimaMensagem.rfind(kTitulo + "<DESTINATÁRIO>", 0), 0u)
        << montagem.UltimaMensagem;
}

// Bad data in the row must not escape GerarCTe2 as an exception: the memo receives the text,
// naming the column, and the document already added stays in the list.
TEST(GerarCTe2, FailuresOfTheRowEndTheBuildThroughTheMemo) {
    struct Caso {
        const char* descricao;
        Registro alteracoes;
        // Columns to erase after the changes are laid over the row. An absent column is a
        // different failure from a blank one.
        std::vector<std::string> removidas;
        std::string memo;
    };
    // "--" is reported as '' because the separators are stripped before the conversion, so the
    // message quotes what is left.
    const Caso casos[] = {
        {"número que não é número",
         {{"CODIGO_CRT", std::string("10A")}},
         {},
         "'10A' não é um valor inteiro válido (campo CODIGO_CRT)."},
        {"CEP sem dígitos",
         {{"CEP_DES", std::string("--")}},
         {},
         "'' não é um valor inteiro válido (campo CEP_DES)."},
        {"país que não é número",
         {{"PAIS_REM", std::string("BR")}},
         {},
         "'BR' não é um valor inteiro válido (campo PAIS_REM)."},
        {"coluna ausente", {}, {"FAT_CONS"}, "Campo não encontrado: FAT_CONS"},
    };
    for (const Caso& caso : casos) {
        Registro linha = com(linhaModelo57(), caso.alteracoes);
        for (const auto& coluna : caso.removidas) {
            linha.erase(coluna);
        }
        Montagem montagem(linha);
        auto contexto = montagem.contexto();
        GerarCTe2(contexto);
        EXPECT_EQ(montagem.memo, std::vector<std::string>{caso.memo}) << caso.descricao;
        EXPECT_EQ(montagem.conhecimentos.Count(), 1u) << caso.descricao;
    }
}

// The list starts with document 100. Outside lot mode it is emptied before 101 is added, leaving
// one entry; in lot mode 101 is appended, leaving two.
TEST(GerarCTe2, LotModeKeepsTheEarlierDocuments) {
    for (const bool lote : {false, true}) {
        Montagem montagem(linhaModelo57());
        montagem.banco.ceps.erase("13010");  // stop early: only the list matters here
        montagem.envioEmLote = lote;
        montagem.conhecimentos.Add().CTe.ide.nCT = 100;
        auto contexto = montagem.contexto();
        GerarCTe2(contexto);
        ASSERT_EQ(montagem.conhecimentos.Count(), lote ? 2u : 1u);
        // Looking at the last position suits both modes: index 0 without a lot and index 1 with
        // one.
        EXPECT_EQ(montagem.conhecimentos[montagem.conhecimentos.Count() - 1].CTe.ide.nCT, 101);
        // The lot number is set in both modes, and before the failed lookup stops the build.
        EXPECT_EQ(montagem.componente.numeroLote, "17");
    }
}

}  // namespace
}  // namespace cte::builders
