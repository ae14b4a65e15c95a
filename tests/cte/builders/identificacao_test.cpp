// The identification group: numbering, emission form and date, the taker by its letter.
#include "cte/builders/identificacao.h"
#include "cte/builders/tomador.h"

#include "modelo57_teste.h"

#include <gtest/gtest.h>

namespace cte::builders {
namespace {

using model::IndIEDest;
using model::TipoEmissao;
using model::Tomador;
using teste::com;
using teste::linhaModelo57;
using teste::Montagem;
using teste::Registro;

// Builds the expected timestamps with platform::encodeDateTime, in the order year, month, day,
// hour, minute, second. The checks compare for exact equality, so the seconds count as well.
platform::TDateTime em(int ano, int mes, int dia, int hora, int minuto, int segundo) {
    return platform::encodeDateTime({ano, mes, dia, hora, minuto, segundo});
}

// Pins the values that an unaltered record yields. The other tests here change single columns of
// this same record, so a change to the shared record shows up first in this test.
TEST(Ide, NumberingAndFixedValuesOfANormalBill) {
    Montagem montagem(linhaModelo57());
    auto contexto = montagem.contexto();
    model::Ide ide;
    preencherIde(contexto, ide);
    EXPECT_EQ(ide.cUF, 35);
    EXPECT_EQ(ide.cCT, 48213907);
    EXPECT_EQ(ide.CFOP, 6353);
    EXPECT_EQ(ide.natOp, "Prestacao de servico de transporte");
    EXPECT_EQ(ide.forPag, model::FormaPagamento::fpPago);
    EXPECT_EQ(ide.modelo, 57);
    EXPECT_EQ(ide.serie, 1);
    EXPECT_EQ(ide.nCT, 101);
    EXPECT_EQ(ide.dhEmi, em(2026, 12, 11, 8, 20, 31));
    EXPECT_EQ(ide.tpImp, model::TipoImpressao::tiPaisagem);
    EXPECT_EQ(ide.tpAmb, model::TipoAmbiente::taProducao);
    EXPECT_EQ(ide.tpCTe, model::TipoCTe::tcNormal);
    EXPECT_EQ(ide.cMunEnv, 3509502);
    EXPECT_EQ(ide.xMunEnv, "Campinas");
    EXPECT_EQ(ide.UFEnv, "SP");
    EXPECT_EQ(ide.tpServ, model::TipoServico::tsNormal);
    EXPECT_EQ(ide.retira, model::Retira::rtSim);
    // Only its presence is checked, so a new program version does not break the test.
    EXPECT_FALSE(ide.verProc.empty());
}

TEST(Ide, ComplementByStatusOrReference) {
    // Each entry holds just the columns laid over the base record. Either the T status or a filled
    // CTE_REF is enough for a complement; the two are never set together here.
    const std::pair<Registro, model::TipoCTe> casos[] = {
        {{{"SITUACAO", std::string("T")}}, model::TipoCTe::tcComplemento},
        {{{"CTE_REF", std::string("35261223456789000195570010000001101482139074")}},
         model::TipoCTe::tcComplemento},
        // Padding of a fixed-width column is not a reference.
        {{{"CTE_REF", std::string(44, ' ')}}, model::TipoCTe::tcNormal},
    };
    for (const auto& [alteracoes, esperado] : casos) {
        Montagem montagem(com(linhaModelo57(), alteracoes));
        auto contexto = montagem.contexto();
        model::Ide ide;
        preencherIde(contexto, ide);
        EXPECT_EQ(ide.tpCTe, esperado);
    }
}

// One row of the emission form table: three input columns, then the form expected in the bill and
// the one expected in the component. They are separate fields because the two can differ, as they
// do for series 900.
struct CasoForma {
    const char* descricao;
    const char* serie;
    const char* contingencia;
    const char* tipoEmis;
    TipoEmissao ide;
    TipoEmissao componente;
    // Not the same as a form of teFSDA: the row that reaches FS-DA through TIPO_EMIS 5 expects
    // both fields to stay empty, and only the rows decided by CTE_CONTIG fill them.
    bool fsda;  // dhCont and xJust filled
};

// The rows fix the order of decision: series 900 first, then the contingency flag, then TIPO_EMIS.
// With series 001, flag S and type 4, the flag wins and gives FS-DA rather than EPEC. Series 899
// shows that the first test does not reach below 900: type 8 still decides and gives SVC-SP.
const CasoForma casosForma[] = {
    {"série 900 vence a contingência", "900", "S", "5", TipoEmissao::teSCAN,
     TipoEmissao::teContingencia, false},
    {"contingência antes do TIPO_EMIS", "001", "S", "1", TipoEmissao::teFSDA, TipoEmissao::teFSDA,
     true},
    {"normal", "001", "N", "1", TipoEmissao::teNormal, TipoEmissao::teNormal, false},
    {"FS-DA pelo tipo", "001", "N", "5", TipoEmissao::teFSDA, TipoEmissao::teFSDA, false},
    {"SVC-RS", "001", "N", "7", TipoEmissao::teSVCRS, TipoEmissao::teSVCRS, false},
    {"SVC-SP", "001", "N", "8", TipoEmissao::teSVCSP, TipoEmissao::teSVCSP, false},
    {"EPEC", "001", "N", "4", TipoEmissao::teDPEC, TipoEmissao::teDPEC, false},
    {"FS-DA vence o EPEC", "001", "S", "4", TipoEmissao::teFSDA, TipoEmissao::teFSDA, true},
    // Unknown or blank: neither changes (the component keeps what it had).
    {"tipo desconhecido", "001", "N", "3", TipoEmissao::teNormal, TipoEmissao::teDPEC, false},
    {"tipo em branco", "001", "N", "", TipoEmissao::teNormal, TipoEmissao::teDPEC, false},
    {"série 899", "899", "N", "8", TipoEmissao::teSVCSP, TipoEmissao::teSVCSP, false},
};

class FormaEmissao : public testing::TestWithParam<CasoForma> {};

// Runs preencherIde once per row and checks both places it writes to, the ide passed in and the
// component held by montagem.
TEST_P(FormaEmissao, DecidedInOrder) {
    const CasoForma& caso = GetParam();
    Montagem montagem(com(linhaModelo57(), {{"SERIE_CRT", std::string(caso.serie)},
                                            {"CTE_CONTIG", std::string(caso.contingencia)},
                                            {"TIPO_EMIS", std::string(caso.tipoEmis)}}));
    montagem.componente.formaEmissao = TipoEmissao::teDPEC;  // marks "unchanged"
    auto contexto = montagem.contexto();
    model::Ide ide;
    preencherIde(contexto, ide);
    EXPECT_EQ(ide.tpEmis, caso.ide);
    EXPECT_EQ(montagem.componente.formaEmissao, caso.componente);
    if (caso.fsda) {
        // The start of the contingency, 08:15:00, is a time of its own and not the emission time
        // of 08:20:31.
        EXPECT_EQ(ide.dhCont, em(2026, 12, 11, 8, 15, 0));
        EXPECT_EQ(ide.xJust, "Sem retorno do Web Service");
    } else {
        // Zero is the unset date, so a bill outside this contingency must carry neither a date nor
        // a reason.
        EXPECT_EQ(ide.dhCont, 0.0);
        EXPECT_EQ(ide.xJust, "");
    }
}

// A TEST_P body runs only through an instantiation; this one makes a separate test of each row in
// casosForma.
INSTANTIATE_TEST_SUITE_P(Casos, FormaEmissao, testing::ValuesIn(casosForma));

TEST(DataEmissao, ConsultationsTakeTheAuthorisationTimeWhenRegistered) {
    struct Caso {
        const char* operacao;
        bool registrado;
        platform::TDateTime esperado;
    };
    // Operations 2 and 3 take the authorisation time when a registered row is found. The last row
    // consults without finding one and falls back to the record's own date and time, 11 December
    // at 08:20:31.
    const Caso casos[] = {
        {"1", true, em(2026, 12, 11, 8, 20, 31)},  // only consultations look
        {"2", true, em(2026, 12, 10, 10, 42, 17)},
        {"3", true, em(2026, 12, 10, 10, 42, 17)},
        {"3", false, em(2026, 12, 11, 8, 20, 31)},
    };
    for (const Caso& caso : casos) {
        Montagem montagem(linhaModelo57());
        montagem.Operacao = caso.operacao;
        if (caso.registrado) {
            // Supplies the row that the lookup will find. Its date and time are separate columns,
            // and both differ from the record's, so a result mixing the two sources would be
            // noticed.
            montagem.banco.registros = {
                {{"DATA_AUTO", db::Date{2026, 12, 10}}, {"HORA_AUTO", std::string("10:42:17")}}};
        }
        auto contexto = montagem.contexto();
        EXPECT_EQ(dataHoraEmissao(contexto), caso.esperado) << caso.operacao;
    }
}

TEST(DataEmissao, UnreadableDateOrTimeIsAnError) {
    // Three ways to be unreadable: a null date, an hour out of range, and a time in another
    // notation. None may quietly become a default date.
    const Registro casos[] = {
        {{"DATA_CRT", db::Value()}},
        {{"HORA_GER", std::string("25:00:00")}},
        {{"HORA_GER", std::string("8h20")}},
    };
    for (const Registro& alteracao : casos) {
        Montagem montagem(com(linhaModelo57(), alteracao));
        // Built outside EXPECT_THROW, so that an exception from the setup fails the test instead
        // of passing for the expected one.
        auto contexto = montagem.contexto();
        EXPECT_THROW(dataHoraEmissao(contexto), std::invalid_argument);
    }
}

// One row of the taker table: the letter, one contributor flag to overwrite, and the taker and
// indicator expected from them.
struct CasoTomador {
    const char* fatCons;
    const char* coluna;  // flag changed, if any
    const char* flag;
    Tomador toma;
    IndIEDest indicador;
};

// The letters R, C, P and D choose sender, dispatcher, receiver and recipient. The flag then maps
// 1 and S to contributor, 2 and N to exempt, 9 to non-contributor. In the last row CONT_REM says
// exempt but the taker is the recipient, so the expected contributor can only come from CONT_DEST.
const CasoTomador casosTomador[] = {
    {"R", "CONT_REM", "1", Tomador::tmRemetente, IndIEDest::inContribuinte},
    {"R", "CONT_REM", "S", Tomador::tmRemetente, IndIEDest::inContribuinte},
    {"C", "CONT_EXE", "2", Tomador::tmExpedidor, IndIEDest::inIsento},
    {"P", "CONT_REC", "9", Tomador::tmRecebedor, IndIEDest::inNaoContribuinte},
    {"D", "CONT_DEST", "N", Tomador::tmDestinatario, IndIEDest::inIsento},
    // Another letter: toma03 keeps its default and no flag is read.
    {"X", "CONT_REM", "1", Tomador::tmRemetente, IndIEDest::inNaoContribuinte},
    // Each letter reads its own party's flag, not the sender's.
    {"D", "CONT_REM", "2", Tomador::tmDestinatario, IndIEDest::inContribuinte},
};

// Both back-ends read the taker's own contributor flag.
class TabelaTomador : public testing::TestWithParam<std::tuple<CasoTomador, db::Banco>> {};

// An empty message is part of the result: even the unknown letter X is accepted silently, unlike a
// blank one.
TEST_P(TabelaTomador, LetterSelectsTakerAndFlag) {
    const auto& [caso, banco] = GetParam();
    Montagem montagem(com(linhaModelo57(), {{"FAT_CONS", std::string(caso.fatCons)},
                                            {caso.coluna, std::string(caso.flag)}}),
                      banco);
    auto contexto = montagem.contexto();
    model::Ide ide;
    preencherTomador(contexto, ide);
    EXPECT_EQ(ide.toma03.Toma, caso.toma);
    EXPECT_EQ(ide.indIEToma, caso.indicador);
    EXPECT_EQ(montagem.UltimaMensagem, "");
}

// Combine crosses the 7 rows with the 2 back-ends, which gives 14 tests; a new row is run against
// both without further work.
INSTANTIATE_TEST_SUITE_P(Casos, TabelaTomador,
                         testing::Combine(testing::ValuesIn(casosTomador),
                                          testing::Values(db::Banco::Dbf, db::Banco::Firebird)));

TEST(Tomador, OtherTakerWithoutItsCodeIsReportedLikeAnEmptyFatCons) {
    for (const db::Banco banco : {db::Banco::Dbf, db::Banco::Firebird}) {
        // COD_OUT holds only padding, which counts as no code. The taker is still marked as
        // tmOutros and its flag 9 is still read, but toma4 stays empty and the message names the
        // column, with the same text for both back-ends.
        Montagem montagem(com(linhaModelo57(), {{"FAT_CONS", std::string("O")},
                                                {"COD_OUT", std::string("  ")},
                                                {"CONT_OUT", std::string("9")}}),
                          banco);
        auto contexto = montagem.contexto();
        model::Ide ide;
        preencherTomador(contexto, ide);
        EXPECT_EQ(ide.toma03.Toma, Tomador::tmOutros);
        EXPECT_EQ(ide.indIEToma, IndIEDest::inNaoContribuinte);
        EXPECT_EQ(ide.toma4.xNome, "");
        EXPECT_EQ(montagem.UltimaMensagem,
                  "<TOMADOR> : código do outro tomador (COD_OUT) não informado\r\n");
    }
}

TEST(Tomador, EmptyCodeIsReportedAndTheBuildGoesOn) {
    Montagem montagem(com(linhaModelo57(), {{"FAT_CONS", std::string(" ")}}));
    // Text from an earlier step, to prove that the new line is appended and does not replace what
    // was already reported.
    montagem.UltimaMensagem = "<REMETENTE> : X\r\n";
    auto contexto = montagem.contexto();
    model::Ide ide;
    preencherTomador(contexto, ide);
    EXPECT_EQ(montagem.UltimaMensagem,
              "<REMETENTE> : X\r\n<TOMADOR> : código do tomador (FAT_CONS) não informado\r\n");
    EXPECT_EQ(ide.indIEToma, IndIEDest::inNaoContribuinte);
}

// Record whose taker is a fourth party, held in the OUT columns. The postal code is the parameter
// because it decides whether a municipality is found. The party code is padded on purpose: the
// notices must show it as 000011, without the spaces.
Registro comOutroTomador(const char* cep) {
    Registro linha = com(linhaModelo57(), {{"FAT_CONS", std::string("O")}});
    teste::acrescentarParte(linha, "OUT", " 000011 ", "NORDESTE ELETROS LTDA", cep, "Recife", "PE");
    // Set after the party has been added, so that these values stand. The registration has
    // punctuation to be stripped, 032.154-789 becoming 032154789, and the country is text that
    // must end up as the number 1058.
    linha["INSEST_OUT"] = std::string("032.154-789");
    linha["PAIS_OUT"] = std::string("1058");
    return linha;
}

TEST(Tomador, OtherTakerFillsToma4) {
    Montagem montagem(comOutroTomador("13010-000"));
    auto contexto = montagem.contexto();
    model::Ide ide;
    preencherTomador(contexto, ide);
    EXPECT_EQ(ide.toma03.Toma, Tomador::tmOutros);
    const model::Toma4& toma4 = ide.toma4;
    // The choice is recorded twice, in toma03 and in toma4, and both must agree.
    EXPECT_EQ(toma4.toma, Tomador::tmOutros);
    EXPECT_EQ(toma4.CNPJCPF, "61234570000155");
    EXPECT_EQ(toma4.IE, "032154789");
    EXPECT_EQ(toma4.xNome, "NORDESTE ELETROS LTDA");
    EXPECT_EQ(toma4.xFant, "FANTASIA OUT");
    EXPECT_EQ(toma4.fone, "1932268800");
    EXPECT_EQ(toma4.email, "contato@OUT.com.br");
    EXPECT_EQ(toma4.enderToma.CEP, 13010000);
    // The party's city is Recife in PE, yet the expected code is that of Campinas: the
    // municipality comes from the postal code 13010-000, not from the city name.
    EXPECT_EQ(toma4.enderToma.cMun, 3509502);
    EXPECT_EQ(toma4.enderToma.cPais, 1058);
    EXPECT_EQ(toma4.enderToma.xPais, "BRASIL");
    EXPECT_EQ(montagem.UltimaMensagem, "");
}

TEST(Tomador, OtherTakerNeedsLetterOExactly) {
    // The OUT columns stay filled in both cases, so an empty toma4 shows that the letter decides
    // and not the presence of data. OU checks that the whole value is compared, not just its first
    // character.
    for (const char* fatCons : {"OU", "R"}) {
        Registro linha = comOutroTomador("13010-000");
        linha["FAT_CONS"] = std::string(fatCons);
        Montagem montagem(linha);
        auto contexto = montagem.contexto();
        model::Ide ide;
        preencherTomador(contexto, ide);
        EXPECT_EQ(ide.toma4.xNome, "") << fatCons;
    }
}

TEST(Tomador, OtherTakerWithoutMunicipalityWarnsAndGoesOn) {
    // The two back-ends word the same notice differently: Firebird has a space after each colon
    // and an exclamation mark at the end. The texts are compared character by character, so they
    // cannot be merged into one.
    const std::pair<db::Banco, const char*> casos[] = {
        {db::Banco::Dbf,
         "                                 A V I S O\r\n<Outros Tomador de Serviço>\r\n    "
         "Nome:000011 - NORDESTE ELETROS LTDA\r\n    CEP :50010-000\r\n    Código município não "
         "encontrado\r\n\r\n"},
        {db::Banco::Firebird,
         "                                 A V I S O\r\n<Outros Tomador de Serviço>\r\n    Nome: "
         "000011 - NORDESTE ELETROS LTDA\r\n    CEP : 50010-000\r\n    Código município não "
         "encontrado!\r\n\r\n"},
    };
    for (const auto& [banco, esperado] : casos) {
        Montagem montagem(comOutroTomador("50010-000"), banco);
        auto contexto = montagem.contexto();
        model::Ide ide;
        preencherTomador(contexto, ide);
        // The code stays at zero and preencherTomador returns normally; the notice is the only
        // sign of the failed lookup.
        EXPECT_EQ(ide.toma4.enderToma.cMun, 0);
        EXPECT_EQ(montagem.UltimaMensagem, esperado);
    }
}

}  // namespace
}  // namespace cte::builders
