// The complement group: observations in order, delivery forecast, contributor fields.
#include "cte/builders/complemento.h"

#include "modelo57_teste.h"

#include <gtest/gtest.h>

namespace cte::builders {
namespace {

using model::TipoDataPeriodo;
using teste::com;
using teste::linhaModelo57;
using teste::Montagem;
using teste::Registro;

// One row of the observation table. The bill is the standard model 57 row with alteracoes laid
// over it, tipoEmpresa becomes the company's EmpTipoCST, and esperado is compared with the whole
// returned text, so each blank, semicolon and carriage return in it counts.
struct CasoObservacao {
    const char* descricao;
    db::Banco banco;
    const char* tipoEmpresa;
    Registro alteracoes;
    const char* esperado;
};

// OBS2 holds only blanks, and the expected texts go straight from OBS1 to OBS with one blank
// between them, so a blank column must add nothing. The driver, plate and pickup columns are
// filled for both back-ends, so a part absent from an expected text was left out by the builder's
// choice and not for want of data.
const Registro kObservacoes = {{"OBS1", std::string("MERCADORIA CONFERIDA.")},
                               {"OBS2", std::string("  ")},
                               {"OBS", std::string("ENTREGAR NA PORTARIA.")},
                               {"MOTORISTA", std::string("JOSÉ")},
                               {"PLACA_TRA", std::string("BRA-2E19")},
                               {"UF_TRA", std::string("SP")},
                               {"CODCLI_COL", std::string("000012")},
                               {"CIDADE_COL", std::string("Ribeirão Preto")},
                               {"UF_COL", std::string("SP")}};

// The two complete cases use the same row and differ by back-end. Firebird adds the driver after a
// lone carriage return and puts a blank before "Nao gera", while DBF has neither. The Simples
// Nacional sentences are expected for company type 5 and not for type 3. The last case changes
// LOTACAO and CODCLI_COL together and loses both driver and pickup, keeping the blank that follows
// the OBS text.
const CasoObservacao casosObservacao[] = {
    {"vazia", db::Banco::Dbf, "3", {}, ""},
    {"DBF completa", db::Banco::Dbf, "5", kObservacoes,
     "MERCADORIA CONFERIDA. ENTREGAR NA PORTARIA.  Local de Coleta: Ribeirão Preto - "
     "SP;Documento emitido por ME ou EPP optante pelo Simples Nacional;Nao gera direito a crédito "
     "fiscal de ICMS"},
    {"Firebird com motorista", db::Banco::Firebird, "5", kObservacoes,
     "MERCADORIA CONFERIDA. ENTREGAR NA PORTARIA. \rMotorista: JOSÉ - BRA-2E19 - SP Local de "
     "Coleta: Ribeirão Preto - SP;Documento emitido por ME ou EPP optante pelo Simples Nacional; "
     "Nao gera direito a crédito fiscal de ICMS"},
    {"Firebird com lotação", db::Banco::Firebird, "3",
     com(kObservacoes, {{"LOTACAO", std::string("S")}, {"CODCLI_COL", std::string("000001")}}),
     "MERCADORIA CONFERIDA. ENTREGAR NA PORTARIA. "},
};

class Observacao : public testing::TestWithParam<CasoObservacao> {};

TEST_P(Observacao, AssembledInOrder) {
    const CasoObservacao& caso = GetParam();
    Montagem montagem(com(linhaModelo57(), caso.alteracoes), caso.banco);
    // Set before contexto() is called, so the context is made from a fixture that already has the
    // company type.
    montagem.empresa.EmpTipoCST = caso.tipoEmpresa;
    const auto contexto = montagem.contexto();
    EXPECT_EQ(observacao(contexto), caso.esperado);
}

INSTANTIATE_TEST_SUITE_P(Casos, Observacao, testing::ValuesIn(casosObservacao));

TEST(PrevisaoEntrega, ByPeriodType) {
    struct Caso {
        const char* tipo;
        TipoDataPeriodo tipoData;
        TipoDataPeriodo semData, comData;
        bool comDataProgramada;
    };
    // The value expected in whichever of semData and comData the period type does not fill.
    const auto padrao = TipoDataPeriodo::tdSemData;
    // Types 2 and 3 carry a date, so their period goes to comData as well as to TipoData. Types 4
    // and N change TipoData alone: neither group takes their period, and the programmed date stays
    // at zero.
    const Caso casos[] = {
        {"0", TipoDataPeriodo::tdSemData, TipoDataPeriodo::tdSemData, padrao, false},
        {"2", TipoDataPeriodo::tdAteData, padrao, TipoDataPeriodo::tdAteData, true},
        {"3", TipoDataPeriodo::tdApartirData, padrao, TipoDataPeriodo::tdApartirData, true},
        {"4", TipoDataPeriodo::tdNoPeriodo, padrao, padrao, false},
        {"N", TipoDataPeriodo::tdNaoInformado, padrao, padrao, false},
    };
    for (const Caso& caso : casos) {
        // DT_E_PRO is filled for each type. A dProg of 0.0 for types 0, 4 and N therefore shows
        // that the type, not a missing date, keeps it out.
        Montagem montagem(com(linhaModelo57(), {{"TP_PRE_ENT", std::string(caso.tipo)},
                                                {"DT_E_PRO", db::Date{2026, 12, 16}}}));
        const auto contexto = montagem.contexto();
        model::Entrega entrega;
        preencherPrevisaoEntrega(contexto.linha, entrega);
        EXPECT_EQ(entrega.TipoData, caso.tipoData) << caso.tipo;
        EXPECT_EQ(entrega.semData.tpPer, caso.semData) << caso.tipo;
        EXPECT_EQ(entrega.comData.tpPer, caso.comData) << caso.tipo;
        EXPECT_EQ(entrega.comData.dProg,
                  caso.comDataProgramada ? platform::encodeDateTime({2026, 12, 16}) : 0.0)
            << caso.tipo;
        EXPECT_EQ(entrega.TipoHora, model::TipoHorarioIntervalo::thSemHorario);
    }
}

TEST(PrevisaoEntrega, BlankTypeLeavesTheGroupAlone) {
    Montagem montagem(com(linhaModelo57(), {{"TP_PRE_ENT", std::string(" ")}}));
    const auto contexto = montagem.contexto();
    model::Entrega entrega;
    // A starting value other than the thSemHorario that the filled types leave, so that any write
    // to TipoHora by the blank type would be seen.
    entrega.TipoHora = model::TipoHorarioIntervalo::thNaoInformado;
    preencherPrevisaoEntrega(contexto.linha, entrega);
    EXPECT_EQ(entrega.TipoHora, model::TipoHorarioIntervalo::thNaoInformado);
}

using Campos = std::vector<std::pair<std::string, std::string>>;

// Runs the whole complement step on a new group and flattens ObsCont into name and text pairs.
// Comparing the resulting list checks names, texts, order and the absence of extra fields at once.
Campos campos(Montagem& montagem) {
    auto contexto = montagem.contexto();
    model::Compl compl_;
    preencherComplemento(contexto, compl_);
    Campos lista;
    for (const auto& campo : compl_.ObsCont) {
        lista.emplace_back(campo.xCampo, campo.xTexto);
    }
    return lista;
}

// PLACAC_TRA holds only a hyphen and must give no field: the expected list goes from PLACA
// straight to PLACAREBOQUE2. The row's own axle count is the integer 3, so it can be told from the
// sum of 8 that one test supplies as text.
const Registro kVeiculoContrato = {
    {"MOTORISTA", std::string("JOSÉ")},      {"CPF_MOT", std::string("31827465000")},
    {"PLACA_TRA", std::string("BRA-2E19")},  {"PLACAC_TRA", std::string("-")},
    {"PLACA2_TRA", std::string("GHI-7J89")}, {"PLACA3_TRA", std::string("MNO-3P45")},
    {"OBS", std::string(" ABC-1234 ")},      {"NO_CONTRA", std::string("CT-2026-0457")},
    {"NO_EIXOS", std::int64_t{3}},           {"NO_DT", std::string("DT-88412")}};

TEST(CamposContribuinte, InOrderWithTheAxleSum) {
    Montagem montagem(com(linhaModelo57(), kVeiculoContrato));
    // With a sum of 8 and a vehicle count of 3, the field must read 8: the sum comes before the
    // vehicle's own count.
    montagem.banco.somaEixos = {{{"NO_EIXOS", std::string("8")}}};
    EXPECT_EQ(campos(montagem), (Campos{{"NOMEMOTORISTA", "JOSÉ"},
                                        {"CPFMOTORISTA", "31827465000"},
                                        {"PLACA", "BRA-2E19"},
                                        {"PLACAREBOQUE2", "GHI-7J89"},
                                        {"PLACAREBOQUE3", "MNO-3P45"},
                                        {"Quantidade_Eixos", "8"},
                                        {"Numero_Contrato", "CT-2026-0457"},
                                        {"Numero_DT", "DT-88412"}}));
}

TEST(CamposContribuinte, VehicleAxlesWhenTheSumIsEmpty) {
    Montagem montagem(com(linhaModelo57(), kVeiculoContrato));
    const Campos lista = campos(montagem);
    // Fatal, because the next line indexes the list. Position 5 follows the driver's name, the CPF
    // and three plates.
    ASSERT_EQ(lista.size(), 8u);
    EXPECT_EQ(lista[5], (std::pair<std::string, std::string>{"Quantidade_Eixos", "3"}));
}

TEST(CamposContribuinte, PlateFieldOnlyForTheConfiguredEmitter) {
    // The configured CNPJ matches although it is written with its punctuation, so the mask must
    // not take part in the comparison. An empty setting matches no emitter.
    const std::pair<const char*, bool> casos[] = {
        {"", false}, {"11111111000191", false}, {"23.456.789/0001-95", true}};
    for (const auto& [cnpj, comPlaca] : casos) {
        Montagem montagem(com(linhaModelo57(), {{"OBS", std::string(" ABC-1234 ")}}));
        montagem.CnpjEmitenteCampoPlaca = cnpj;
        // The plate comes from OBS with its blanks and hyphen removed: " ABC-1234 " becomes
        // "ABC1234". For any other emitter the list must be empty.
        const Campos esperado = comPlaca ? Campos{{"Placa", "ABC1234"}} : Campos{};
        EXPECT_EQ(campos(montagem), esperado) << cnpj;
    }
}

// An alphanumeric CNPJ is compared with its letters: another one with the same digits is not
// the emitter.
TEST(CamposContribuinte, PlateFieldForAnAlphanumericEmitter) {
    // Reduced to digits, both values would be 123450135 and the second would match wrongly. Only
    // the punctuation may be dropped before comparing.
    const std::pair<const char*, bool> casos[] = {{"12.ABC.345/01DE-35", true},
                                                  {"12XYZ34501DE35", false}};
    for (const auto& [cnpj, comPlaca] : casos) {
        Montagem montagem(com(linhaModelo57(), {{"OBS", std::string(" ABC-1234 ")}}));
        montagem.empresa.CGC = "12ABC34501DE35";
        montagem.CnpjEmitenteCampoPlaca = cnpj;
        const Campos esperado = comPlaca ? Campos{{"Placa", "ABC1234"}} : Campos{};
        EXPECT_EQ(campos(montagem), esperado) << cnpj;
    }
}

// The same row gives eight fields in InOrderWithTheAxleSum, so the empty list here comes from the
// back-end alone.
TEST(CamposContribuinte, NoneOnFirebird) {
    Montagem montagem(com(linhaModelo57(), kVeiculoContrato), db::Banco::Firebird);
    EXPECT_EQ(campos(montagem), Campos{});
}

}  // namespace
}  // namespace cte::builders
