// The parties of a CT-e: their fields, homologation names, start and end of the service.
#include "cte/builders/participantes.h"
#include "cte/builders/tomador.h"

#include "modelo57_teste.h"

#include <gtest/gtest.h>

namespace cte::builders {
namespace {

using teste::acrescentarParte;
using teste::com;
using teste::linhaModelo57;
using teste::Montagem;
using teste::Registro;

const char* kHomologacao = "CT-E EMITIDO EM AMBIENTE DE HOMOLOGACAO – SEM VALOR FISCAL";

// Adds a shipper and a receiver to the base bill. Both pieces are needed: the code in COD_EXP or
// COD_REC makes the party exist, and the columns with its suffix describe it.
Registro comTodasAsPartes() {
    Registro linha = com(linhaModelo57(),
                         {{"COD_EXP", std::string("000012")}, {"COD_REC", std::string("000005")}});
    acrescentarParte(linha, "EXP", "000012", "COOPERRIBEIRÃO", "13010-300", "Campinas", "SP");
    acrescentarParte(linha, "REC", "000005", "ATACADÃO CARIOCA", "80010-500", "Curitiba", "PR");
    return linha;
}

// Takes the Montagem by reference because the step leaves its message and the postal codes it
// looked up there, and the tests read them after the call.
model::CTe construir(Montagem& montagem) {
    auto contexto = montagem.contexto();
    model::CTe cte;
    preencherParticipantes(contexto, cte);
    return cte;
}

// In homologation the fixed text replaces the names of the sender and the recipient, while the
// shipper and the receiver keep their own. The production run shows the names that would otherwise
// be written.
TEST(Participantes, HomologationNameOnlyForSenderAndRecipient) {
    const std::pair<model::TipoAmbiente, bool> ambientes[] = {
        {model::TipoAmbiente::taProducao, false}, {model::TipoAmbiente::taHomologacao, true}};
    for (const auto& [ambiente, homologacao] : ambientes) {
        Montagem montagem(comTodasAsPartes());
        montagem.componente.ambiente = ambiente;
        const model::CTe cte = construir(montagem);
        EXPECT_EQ(cte.rem.xNome, homologacao ? kHomologacao : "METALPAULISTA LTDA");
        EXPECT_EQ(cte.dest.xNome, homologacao ? kHomologacao : "ARAUCÁRIA LTDA");
        EXPECT_EQ(cte.exped.xNome, "COOPERRIBEIRÃO");
        EXPECT_EQ(cte.receb.xNome, "ATACADÃO CARIOCA");
    }
}

TEST(Participantes, FieldsOfEveryParty) {
    Montagem montagem(comTodasAsPartes());
    const model::CTe cte = construir(montagem);
    EXPECT_EQ(cte.rem.CNPJCPF, "61234570000155");
    EXPECT_EQ(cte.rem.IE, "244581332110");
    EXPECT_EQ(cte.rem.xFant, "FANTASIA REM");
    EXPECT_EQ(cte.rem.fone, "1932268800");
    EXPECT_EQ(cte.rem.enderReme.xLgr, "RUA REM");
    // The postal code is held as a number, so the leading zero of 01310-200 is not kept.
    EXPECT_EQ(cte.rem.enderReme.CEP, 1310200);
    EXPECT_EQ(cte.rem.enderReme.cMun, 3550308);
    EXPECT_EQ(cte.rem.enderReme.xMun, "São Paulo");
    EXPECT_EQ(cte.rem.enderReme.xPais, "BRASIL");
    EXPECT_EQ(cte.exped.email, "contato@EXP.com.br");
    EXPECT_EQ(cte.exped.enderExped.cMun, 3509502);
    EXPECT_EQ(cte.receb.enderReceb.cMun, 4106902);
    EXPECT_EQ(cte.receb.IE, "244581332110");
    EXPECT_EQ(cte.dest.enderDest.cMun, 4106902);
    EXPECT_EQ(cte.compl_.origCalc, "São Paulo");
    EXPECT_EQ(cte.compl_.destCalc, "Curitiba");
    // The sender's city starts the service even when a shipper from another city, here Campinas,
    // is present.
    EXPECT_EQ(cte.ide.cMunIni, 3550308);
    EXPECT_EQ(cte.ide.UFIni, "SP");
    EXPECT_EQ(cte.ide.cMunFim, 4106902);
    EXPECT_EQ(cte.ide.xMunFim, "Curitiba");
    EXPECT_EQ(montagem.UltimaMensagem, "");
}

TEST(Participantes, EveryPartysEmailIsCutAtTheLastWholeAddress) {
    // The two addresses take 34 and 30 characters, 65 with the separator, which is more than the
    // field holds, so only the first is kept. Cutting at the limit would leave a broken address.
    const std::string dois = "fiscal.recebimento@atacadao.com.br;compras.matriz@atacadao.com.br";
    // A single address of 70 characters has no shorter whole part to fall back on, so the field
    // stays empty.
    const std::string longo =
        "departamento.fiscal.recebimento.de.notas.eletronicas.e@atacadão.com.br";
    // The payer is a further party: FAT_CONS "O" with COD_OUT sends it to toma4, which lets the
    // same cut be checked in preencherTomador.
    Registro linha = com(comTodasAsPartes(),
                         {{"FAT_CONS", std::string("O")}, {"COD_OUT", std::string("000777")}});
    acrescentarParte(linha, "OUT", "000777", "RODOBAND", "13010-300", "Campinas", "SP");
    Montagem montagem(com(linha, {{"EMAIL_DES", dois},
                                  {"EMAIL_EXP", longo},
                                  {"EMAIL_OUT", "nfe@rodoband.com.br, " + dois}}));
    const model::CTe cte = construir(montagem);
    EXPECT_EQ(cte.dest.email, "fiscal.recebimento@atacadao.com.br");
    EXPECT_EQ(cte.exped.email, "") << "an address longer than the field is left out whole";
    auto contexto = montagem.contexto();
    model::Ide ide;
    preencherTomador(contexto, ide);
    // The first two addresses take 19 + 1 + 34 = 54 characters and fit; the third would make 85.
    // The blank after the comma is dropped.
    EXPECT_EQ(ide.toma4.email, "nfe@rodoband.com.br,fiscal.recebimento@atacadao.com.br");
}

// Postal codes made of nines mark an address abroad, with or without the hyphen. The city code
// becomes 9999999 with no lookup, and the end of the service follows the recipient. The sender is
// recognised by its postal code alone, as its country column is not changed here.
TEST(Participantes, AbroadNeedsNoPostalCodeTable) {
    Montagem montagem(com(linhaModelo57(), {{"CEP_REM", std::string("99999-999")},
                                            {"CEP_DES", std::string("99999999")},
                                            {"PAIS_DES", std::string("0639")}}));
    const model::CTe cte = construir(montagem);
    EXPECT_EQ(cte.rem.enderReme.cMun, 9999999);
    EXPECT_EQ(cte.dest.enderDest.cMun, 9999999);
    EXPECT_EQ(cte.ide.cMunFim, 9999999);
    EXPECT_EQ(cte.dest.enderDest.xPais, "ARGENTINA");
    EXPECT_TRUE(montagem.banco.cepsConsultados.empty());
}

// A missing CNPJ is a warning and not an abandonment: construction runs to the end, and the
// message gives the role, the name and the problem on separate lines.
TEST(Participantes, EmptyCnpjIsReportedAndStillWritten) {
    Montagem montagem(com(linhaModelo57(), {{"CNPJ_CPF_DES", std::string("")}}));
    const model::CTe cte = construir(montagem);
    EXPECT_EQ(cte.dest.CNPJCPF, "");
    EXPECT_EQ(montagem.UltimaMensagem,
              "<DESTINATÁRIO> : ARAUCÁRIA LTDA\r\n    CNPJ-CPF Inválido\r\n");
}

TEST(Participantes, PartiesWithoutCodeAreLeftOut) {
    Registro linha = comTodasAsPartes();
    // Blanks count as no code, the same as an empty text. The columns describing both parties stay
    // filled, so the code alone decides whether they are written.
    linha["COD_EXP"] = std::string("   ");
    linha["COD_REC"] = std::string("");
    Montagem montagem(linha);
    const model::CTe cte = construir(montagem);
    EXPECT_EQ(cte.exped.xNome, "");
    EXPECT_EQ(cte.receb.xNome, "");
}

// Only the sender's code is cleared, so the start falls to the shipper: code, name and state of
// the city, and the calculated origin, all move to Campinas together.
TEST(Participantes, ShipperStartsTheServiceWhenThereIsNoSender) {
    Registro linha = comTodasAsPartes();
    linha["COD_REM"] = std::string("");
    Montagem montagem(linha);
    const model::CTe cte = construir(montagem);
    EXPECT_EQ(cte.rem.xNome, "");
    EXPECT_EQ(cte.ide.cMunIni, 3509502);
    EXPECT_EQ(cte.ide.xMunIni, "Campinas");
    EXPECT_EQ(cte.ide.UFIni, "SP");
    EXPECT_EQ(cte.compl_.origCalc, "Campinas");
}

// The two postal codes are the bill's own CEP_ORIG and CEP_DEST, not those of the parties. The
// remaining fields are the expected start and end.
struct CasoPercurso {
    const char* descricao;
    db::Banco banco;
    const char* cepOrigem;
    const char* cepDestino;
    int cMunIni;
    const char* xMunIni;
    int cMunFim;
    const char* xMunFim;
};

// Without a replacement the service runs from the sender in São Paulo to the recipient in
// Curitiba. On DBF a postal code that is found replaces its end: 13010-100 moves the start to
// Campinas and 01310-100 the end to São Paulo. One that is empty, only hyphens and blanks, or not
// found changes nothing, and Firebird ignores both.
const CasoPercurso casosPercurso[] = {
    {"sem CEP de origem e destino", db::Banco::Dbf, "", "", 3550308, "São Paulo", 4106902,
     "Curitiba"},
    {"CEP de origem igual ao do remetente", db::Banco::Dbf, "01310-200", "80010-010", 3550308,
     "São Paulo", 4106902, "Curitiba"},
    {"hífen é ausência", db::Banco::Dbf, " - ", "-", 3550308, "São Paulo", 4106902, "Curitiba"},
    {"CEPs encontrados substituem", db::Banco::Dbf, "13010-100", "01310-100", 3509502, "Campinas",
     3550308, "São Paulo"},
    {"CEPs não encontrados ficam com as partes", db::Banco::Dbf, "70000-000", "70000-000", 3550308,
     "São Paulo", 4106902, "Curitiba"},
    {"Firebird não substitui", db::Banco::Firebird, "13010-100", "01310-100", 3550308, "São Paulo",
     4106902, "Curitiba"},
};

class Percurso : public testing::TestWithParam<CasoPercurso> {};

TEST_P(Percurso, StartAndEndOfTheService) {
    const CasoPercurso& caso = GetParam();
    Montagem montagem(com(linhaModelo57(), {{"CEP_ORIG", std::string(caso.cepOrigem)},
                                            {"CEP_DEST", std::string(caso.cepDestino)}}),
                      caso.banco);
    const model::CTe cte = construir(montagem);
    EXPECT_EQ(cte.ide.cMunIni, caso.cMunIni);
    EXPECT_EQ(cte.ide.xMunIni, caso.xMunIni);
    EXPECT_EQ(cte.ide.cMunFim, caso.cMunFim);
    EXPECT_EQ(cte.ide.xMunFim, caso.xMunFim);
}

// No name generator is given, so the cases are named by their position from zero: a failure in /3
// is the row whose postal codes are found.
INSTANTIATE_TEST_SUITE_P(Casos, Percurso, testing::ValuesIn(casosPercurso));

TEST(Participantes, CollectionAndDeliveryPoints) {
    struct Caso {
        const char* coletador;
        const char* entrega;
        bool temColeta, temEntrega;
    };
    // A collection or delivery point is written only when it is someone other than the sender or
    // the recipient. A zero code means none, like an empty one, with or without padding.
    const Caso casos[] = {
        {"000012", "000007", true, true},
        {"000001", "000002", false, false},  // the sender and the recipient themselves
        {" 0", "0", false, false},
        {"", "", false, false},
    };
    for (const Caso& caso : casos) {
        Registro linha = com(linhaModelo57(), {{"CODCLI_COL", std::string(caso.coletador)},
                                               {"CODCLI_ENT", std::string(caso.entrega)}});
        // Both points are fully described in every case, so that the codes alone decide what is
        // written.
        acrescentarParte(linha, "COL", "000012", "COOPERRIBEIRÃO", "13010-300", "Campinas", "SP");
        acrescentarParte(linha, "ENT", "000007", "CERRADO GOIANO", "99999-000", "Goiânia", "GO");
        Montagem montagem(linha);
        const model::CTe cte = construir(montagem);
        EXPECT_EQ(cte.rem.locColeta.xNome, caso.temColeta ? "COOPERRIBEIRÃO" : "");
        EXPECT_EQ(cte.rem.locColeta.cMun, caso.temColeta ? 3509502 : 0);
        EXPECT_EQ(cte.dest.locEnt.xNome, caso.temEntrega ? "CERRADO GOIANO" : "");
        EXPECT_EQ(cte.dest.locEnt.cMun, caso.temEntrega ? 9999999 : 0);
        EXPECT_EQ(cte.dest.locEnt.UF, caso.temEntrega ? "GO" : "");
    }
}

// Only the trade name depends on the setting; with "N" it is left empty and the other fields stay
// the same.
TEST(Emitente, FieldsAndTradeNameSetting) {
    for (const char* exibir : {"S", "N"}) {
        Montagem montagem(linhaModelo57());
        montagem.ExibirNomeFantasiaDacte = exibir;
        auto contexto = montagem.contexto();
        model::Emit emit;
        preencherEmitente(contexto, emit);
        EXPECT_EQ(emit.CNPJ, "23456789000195");
        EXPECT_EQ(emit.IE, "244123456119");
        // Wrapped in std::string to compare the text; comparing the two pointers would not.
        EXPECT_EQ(emit.xFant, std::string(exibir) == "S" ? "SERRA AZUL" : "");
        EXPECT_EQ(emit.enderEmit.CEP, 13010100);
        EXPECT_EQ(emit.enderEmit.cMun, 3509502);
        EXPECT_EQ(emit.enderEmit.fone, "1932514400");
    }
}

}  // namespace
}  // namespace cte::builders
