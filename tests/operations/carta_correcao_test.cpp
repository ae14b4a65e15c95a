// The correction letter: the 30-day limit, fields and their editors, the console window.
#include "operations/carta_correcao.h"

#include <gtest/gtest.h>

#include "operations/catalogo_carta_correcao.h"

namespace {

using operations::EstadoCartaCorrecao;
using ui::ItemDigitado;

// Checks the rules of the correction letter through plain function calls, without a database or a
// real window. Most rules have a table of cases run by one parameterised test: the deadline, the
// value as stored, the reason for refusing an item, and what each field's editor accepts. The
// remaining tests fix the catalogue's order, the conversion of EstadoCartaCorrecao into what the
// console shows, and the file name. The tests share no state, so their order does not matter.
struct CasoPrazo {
    const char* nome;
    double autorizacao;  // days before today; negative: never authorised
    bool expirado;
};

class PrazoTest : public ::testing::TestWithParam<CasoPrazo> {};

TEST_P(PrazoTest, TrintaDiasContadosEmDiasInteiros) {
    // Today is fixed at 08:00 so that half days fall on a known hour. 30.5 days back is 28
    // February at 20:00, which is 31 calendar days before 31 March and therefore expired, though
    // fewer than 31 full days have passed.
    const platform::TDateTime hoje =
        platform::encodeDateTime({.year = 2026, .month = 3, .day = 31, .hour = 8});
    const CasoPrazo& caso = GetParam();
    // A negative value is only a marker and is never subtracted. It becomes date zero, and a bill
    // without an authorisation date must count as expired.
    const platform::TDateTime autorizacao = caso.autorizacao < 0 ? 0 : hoje - caso.autorizacao;
    EXPECT_EQ(operations::prazoExpirado(autorizacao, hoje), caso.expirado);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, PrazoTest,
    ::testing::Values(CasoPrazo{"MesmoDia", 0, false}, CasoPrazo{"TrintaDias", 30, false},
                      // 20:00 thirty days before an 08:00 today: days, not hours
                      CasoPrazo{"TrintaDiasANoite", 29.5, false},
                      CasoPrazo{"TrintaEUmDiasANoite", 30.5, true},
                      CasoPrazo{"TrintaEUmDias", 31, true}, CasoPrazo{"NuncaAutorizado", -1, true}),
    [](const auto& caso) { return std::string(caso.param.nome); });

// digitado holds what the user typed, with the item number as text; valor and nroItem are what
// must be stored. A blank item number is stored as 0.
struct CasoValor {
    const char* nome;
    ItemDigitado digitado;
    std::string valor;
    int nroItem;
};

class ValorGravadoTest : public ::testing::TestWithParam<CasoValor> {};

// Group and field must come through unchanged; only the value and the item number are converted.
TEST_P(ValorGravadoTest, ComoOCampoOGuarda) {
    const CasoValor& caso = GetParam();
    const operations::ItemCorrecao item = operations::itemCorrecao(caso.digitado);
    EXPECT_EQ(item.grupo, caso.digitado.grupo);
    EXPECT_EQ(item.campo, caso.digitado.campo);
    EXPECT_EQ(item.valor, caso.valor);
    EXPECT_EQ(item.nroItem, caso.nroItem);
}

// The field decides the conversion, not the look of the text. A phone, postcode, CPF or CFOP keeps
// only its digits, "1234,56" gets a decimal point, and "02 - TON" is reduced to "2". Yet "0 -
// Remetente" is stored whole, and free text keeps its brackets, dashes and dots.
INSTANTIATE_TEST_SUITE_P(
    Casos, ValorGravadoTest,
    ::testing::Values(
        CasoValor{"FoneSoDigitos", {"Rem", "fone", "(31)3333-4444", ""}, "3133334444", 0},
        CasoValor{"CepSemPontuacao", {"enderReme", "cep", "30.130-010", "2"}, "30130010", 2},
        CasoValor{"CpfDoMotorista", {"moto", "CPF", "123.456.789-09", ""}, "12345678909", 0},
        CasoValor{"CfopDaNota", {"infNF", "nCFOP", "5.353", "1"}, "5353", 1},
        CasoValor{"DuplicataComPonto", {"dup", "vDup", "1234,56", ""}, "1234.56", 0},
        CasoValor{"UnidadeComoPosicao", {"infQ", "cUnid", "02 - TON", ""}, "2", 0},
        CasoValor{
            "OutraListaComoEscolhida", {"seg", "respSeg", "0 - Remetente", ""}, "0 - Remetente", 0},
        CasoValor{"TextoLivreIntacto",
                  {"compl", "xObs", "Rua (A) 7-B, 1.5", "99"},
                  "Rua (A) 7-B, 1.5",
                  99}),
    [](const auto& caso) { return std::string(caso.param.nome); });

// An empty recusa means that the item is accepted; otherwise it holds the exact hint.
struct CasoRecusa {
    const char* nome;
    ItemDigitado digitado;
    std::optional<std::string> recusa;
};

class RecusaTest : public ::testing::TestWithParam<CasoRecusa> {};

TEST_P(RecusaTest, DicaDoPainel) {
    EstadoCartaCorrecao estado;
    // One item is already pending, so that a repeated group and field can be refused.
    estado.pendentes = {{"ide", "natOp", "PRESTACAO", 0}};
    EXPECT_EQ(operations::recusaDoItem(estado, GetParam().digitado), GetParam().recusa);
}

// A repeat is judged by group and field alone: ide.natOp is refused even with another value and
// item number. "IDE" is an unknown group, so upper and lower case matter. Brackets and blanks do
// not make a value by themselves, which is why " (( " is refused and "(31)" accepted.
INSTANTIATE_TEST_SUITE_P(
    Casos, RecusaTest,
    ::testing::Values(
        CasoRecusa{"Aceito", {"ide", "CFOP", "5353", ""}, std::nullopt},
        CasoRecusa{"SemGrupo", {"", "natOp", "X", ""}, "Grupo inválido."},
        CasoRecusa{"GrupoDesconhecido", {"IDE", "natOp", "X", ""}, "Grupo inválido."},
        CasoRecusa{"CampoDeOutroGrupo", {"ide", "xNome", "X", ""}, "Campo inválido."},
        CasoRecusa{"MesmoGrupoECampo", {"ide", "natOp", "OUTRA", "3"}, "Registro já incluido."},
        CasoRecusa{"SoParenteses", {"compl", "xObs", " (( ", ""}, "Valor alterado inválido."},
        CasoRecusa{"MesmoCampoOutroGrupo", {"compl", "xObs", "(31)", ""}, std::nullopt}),
    [](const auto& caso) { return std::string(caso.param.nome); });

struct CasoEditor {
    const char* grupo;
    const char* campo;
    const char* valor;
    bool aceito;
};

class EditorTest : public ::testing::TestWithParam<CasoEditor> {};

// The group is looked up first and the field within it, as the same field name can occur in
// several groups. The ASSERTs stop the test before a null pointer is dereferenced.
TEST_P(EditorTest, MascaraOuLista) {
    const CasoEditor& caso = GetParam();
    const ui::GrupoCorrecao* grupo = ui::grupoCorrecao(operations::gruposCorrecao(), caso.grupo);
    ASSERT_NE(grupo, nullptr);
    const ui::CampoCorrecao* campo = ui::campoCorrecao(*grupo, caso.campo);
    ASSERT_NE(campo, nullptr);
    EXPECT_EQ(ui::editorAceita(campo->editor, caso.valor), caso.aceito)
        << caso.grupo << "." << caso.campo << " = " << caso.valor;
}

// Editors take the typed form, not the stored one: "1234,56" passes and "1234.56" does not, and
// itemCorrecao makes the change later. A masked phone needs its brackets and dash, and a list
// needs the whole option, so "1 - Sim" passes and "1" fails. The cases have no names, so the
// failure message prints group, field and value.
INSTANTIATE_TEST_SUITE_P(
    Casos, EditorTest,
    ::testing::Values(
        CasoEditor{"Rem", "fone", "(31)3333-4444", true},
        CasoEditor{"Rem", "fone", "3133334444", false},
        CasoEditor{"enderReme", "nro", "123456789", true},
        CasoEditor{"enderReme", "nro", "s/n", true}, CasoEditor{"enderReme", "nro", "12", false},
        CasoEditor{"enderReme", "cPais", "1058", true},
        CasoEditor{"enderReme", "xLgr", "Rua das Flores", true},
        CasoEditor{"enderReme", "xLgr", "Rua 7", false},
        CasoEditor{"enderReme", "email", "fiscal@transportes.com.br", true},
        CasoEditor{"enderReme", "email", "fiscal@", false},
        CasoEditor{"enderReme", "cep", "30.130-010", true},
        CasoEditor{"enderReme", "uf", "SE", true}, CasoEditor{"enderReme", "uf", "XX", false},
        CasoEditor{"dup", "dVenc", "31/12/2026", true}, CasoEditor{"dup", "dVenc", "1/2/26", true},
        CasoEditor{"dup", "dVenc", "32/01/2026", false}, CasoEditor{"dup", "vDup", "1234,56", true},
        CasoEditor{"dup", "vDup", "1234.56", false}, CasoEditor{"rodo", "RNTRC", "12345678", true},
        CasoEditor{"rodo", "RNTRC", "ISENTO", true}, CasoEditor{"rodo", "lota", "1 - Sim", true},
        CasoEditor{"rodo", "lota", "1", false}, CasoEditor{"veic", "tara", "12000", true},
        CasoEditor{"veic", "tara", "doze", false},
        CasoEditor{"moto", "CPF", "123.456.789-09", true},
        CasoEditor{"ide", "xMunEnv", "QUALQUER CIDADE", true}));

TEST(CatalogoCarta, GruposECamposNaOrdemDaJanela) {
    const auto& grupos = operations::gruposCorrecao();
    // The size is asserted first because the checks below index into the list.
    ASSERT_EQ(grupos.size(), 23U);
    EXPECT_EQ(grupos.front().valor, "ide");
    EXPECT_EQ(grupos[12].valor, "infNFe");
    EXPECT_EQ(grupos.back().valor, "infQ");
    for (const char* endereco :
         {"enderToma", "EnderEmit", "enderReme", "enderExped", "EnderDest"}) {
        const ui::GrupoCorrecao* grupo = ui::grupoCorrecao(operations::gruposCorrecao(), endereco);
        ASSERT_NE(grupo, nullptr) << endereco;
        // The five address groups must share one layout, with uf at index 6 and cMun last at index
        // 10. Adding or moving a field in just one of them fails here.
        ASSERT_EQ(grupo->campos.size(), 11U) << endereco;
        EXPECT_EQ(grupo->campos[6].valor, "uf");
        EXPECT_EQ(grupo->campos[6].editor.opcoes.size(), 27U);
        EXPECT_EQ(grupo->campos[6].editor.preSelecionado, "MG");
        EXPECT_EQ(grupo->campos[10].valor, "cMun");
    }
    EXPECT_EQ(ui::grupoCorrecao(operations::gruposCorrecao(), "infNF")->campos[12].valor, "PIN");
}

// The screen receives text ready to show: an item number of 0 and a missing date both become
// blank, and dates are written day first.
TEST(TelaCarta, DatasEItensComoAJanelaMostra) {
    EstadoCartaCorrecao estado;
    estado.codigo_crt = "000000101";
    estado.cteSai = "P";
    estado.numeroSequencial = 3;
    estado.pendentes = {{"ide", "natOp", "X", 0}, {"infQ", "qCarga", "5", 2}};
    // The first letter has an authorisation date and an item number; the second has neither, to
    // cover the blank forms.
    estado.registradas = {{7, 1, "135", db::Date{2026, 3, 9}, {"seg", "xSeg", "Z", 12}},
                          {8, 2, "", std::nullopt, {"compl", "xObs", "Y", 0}}};
    const ui::TelaCartaCorrecao tela = operations::telaCarta(estado);
    EXPECT_EQ(tela.codigo_crt, "000000101");
    EXPECT_EQ(tela.ambiente, "Produção");
    EXPECT_EQ(tela.numeroSequencial, 3);
    ASSERT_EQ(tela.pendentes.size(), 2u);
    EXPECT_EQ(tela.pendentes[0].nroItem, "");
    EXPECT_EQ(tela.pendentes[1].nroItem, "2");
    ASSERT_EQ(tela.registradas.size(), 2u);
    EXPECT_EQ(tela.registradas[0].noReg, "7");
    EXPECT_EQ(tela.registradas[0].dataAutorizacao, "09/03/2026");
    EXPECT_EQ(tela.registradas[0].item.nroItem, "12");
    EXPECT_EQ(tela.registradas[1].dataAutorizacao, "");
}

// The correction number is not padded: 2 gives "_2", while the bill number and series keep the
// zeros they came with.
TEST(NomeArquivoCarta, NumeroSerieECorrecao) {
    EXPECT_EQ(operations::nomeArquivoCarta("000000101", "001", 2), "000000101_001_2");
}

}  // namespace
