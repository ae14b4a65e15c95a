// The road modal group: RNTRC, delivery forecast, vehicles and trailers, by back-end.
#include "cte/builders/modal_rodoviario.h"

#include "linha_conhecimento.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cte::builders {
namespace {

using model::TipoCarroceria;
using model::TipoProp;
using model::TipoPropriedade;
using model::TipoRodado;
using model::TipoVeiculo;
using teste::com;
using teste::Construcao;
using teste::linhaConhecimento;
using teste::Registro;
using teste::texto;

constexpr db::Banco kDbf = db::Banco::Dbf;
constexpr db::Banco kFirebird = db::Banco::Firebird;
const char* const kCnpjEmitente = "23.456.789/0001-95";

// A trailer's registration row, as the SIESTTRA lookup returns it. It holds no plate: the plate
// and its state are expected from the bill of lading's own columns, and the remaining vehicle and
// owner data from here. The owner's CNPJ is a parameter because comparing it with the emitter's
// decides whether the trailer is its own.
Registro reboque(const char* codigo, const char* cnpj) {
    return {{"CODIGO_TRA", texto(codigo)},      {"RENAVAM_CA", texto("98765432109")},
            {"RNTRC_CA", texto("87654321")},    {"NOME_TRA_CA", texto("DONO DO REBOQUE")},
            {"ESTADO_TRA", texto("PR")},        {"TARA_VEI", std::int64_t{6000}},
            {"CAPKG_VEI", std::int64_t{30000}}, {"CAPM3_VEI", std::int64_t{0}},
            {"TP_UN_TRA", std::int64_t{1}},     {"TP_RODADO", texto("00")},
            {"TP_CARROC", texto("05")},         {"CGC_TRA_CA", texto(cnpj)},
            {"INSC_TRA_CA", texto("ISENTO")}};
}

// One run of the step: the base bill with the given changes, the emitter, the fake database and
// the group being filled. The recorded queries and rodo live as long as the object, so each case
// builds a new one.
struct Rodoviario {
    // The defaults are DBF with layout "3", the combination that writes no vehicles and needs no
    // forecast. Cases about vehicles have to pass "" as the layout.
    Rodoviario(Registro alteracoes, db::Banco banco = kDbf, const char* versaoLayout = "3")
        : construcao(com(linhaConhecimento(), alteracoes), banco) {
        construcao.empresa.VersaoLayout = versaoLayout;
        construcao.empresa.RNTRC = "00112233";
        construcao.empresa.CGC = kCnpjEmitente;
    }
    void preencher() {
        auto contexto = construcao.contexto();
        preencherModalRodoviario(contexto, rodo);
    }
    // Plates looked up in the trailer query, as bound.
    std::vector<db::Value> placasConsultadas() const {
        std::vector<db::Value> placas;
        // Every bound parameter is taken, in query order, so an additional lookup, a different
        // order or a second parameter would all change the list.
        for (const auto& consulta : construcao.banco.consultasDe("SIESTTRA")) {
            placas.insert(placas.end(), consulta.parametros.begin(), consulta.parametros.end());
        }
        return placas;
    }
    Construcao construcao;
    model::Rodo rodo;
};

// A full load with three trailer plates, each with a different state, so that a plate paired with
// the wrong state column shows. Cases that need fewer trailers blank a plate on top of this.
const Registro kLotacaoComReboques{{"LOTACAO", texto("S")},  {"PLACAC_TRA", texto("DEF-4G56")},
                                   {"UFC_TRA", texto("PR")}, {"PLACA2_TRA", texto("GHI-7J89")},
                                   {"UF2_TRA", texto("SC")}, {"PLACA3_TRA", texto("MNO-3P45")},
                                   {"UF3_TRA", texto("RS")}};

// The layout prevails over the bill here: LOTACAO is "S" and three plates are given, yet lota
// stays ltNao and no vehicle is added. The null forecast leaves dPrev at 0 instead of abandoning,
// while CIOT and the driver are still filled.
TEST(ModalRodoviario, CurrentLayoutOnDbfHasNoForecastNorVehicles) {
    Rodoviario caso(
        com(kLotacaoComReboques, {{"dt_p_ent", db::Value()}, {"ciot", texto("123456789012")}}));
    caso.preencher();
    EXPECT_EQ(caso.rodo.RNTRC, "00112233");
    EXPECT_EQ(caso.rodo.dPrev, 0);
    EXPECT_EQ(caso.rodo.CIOT, "123456789012");
    EXPECT_EQ(caso.rodo.lota, model::Lotacao::ltNao);
    EXPECT_EQ(caso.rodo.veic.Count(), 0u);
    ASSERT_EQ(caso.rodo.moto.Count(), 1u);
    EXPECT_EQ(caso.rodo.moto[0].xNome, "JOAO DA SILVA");
    EXPECT_EQ(caso.rodo.moto[0].CPF, "12345678909");
}

// Both back-ends run the same bill with an empty layout. The traction unit must come first,
// followed by the trailers in the order of their plate columns, since the checks below address
// them by index.
TEST(ModalRodoviario, FullLoadAddsTheTractionUnitAndEachTrailerPlate) {
    for (const db::Banco banco : {kDbf, kFirebird}) {
        Rodoviario caso(kLotacaoComReboques, banco, "");
        caso.construcao.banco.tabelas["SIESTTRA"] = {reboque("000031", "23456789000195")};
        caso.preencher();
        EXPECT_EQ(caso.rodo.lota, model::Lotacao::ltSim);
        EXPECT_EQ(caso.rodo.dPrev,
                  platform::encodeDateTime({.year = 2026, .month = 12, .day = 20}));
        // Firebird stops at the second plate, so it gives 1 + 2 = 3 vehicles where DBF gives 1 + 3
        // = 4. The third plate is not even looked up there, as the list of bound plates shows at
        // the end.
        const std::size_t reboques = banco == kDbf ? 3 : 2;
        ASSERT_EQ(caso.rodo.veic.Count(), 1 + reboques);

        const auto& tracao = caso.rodo.veic[0];
        EXPECT_EQ(tracao.placa, "BRA2E19");
        EXPECT_EQ(tracao.UF, "SP");
        EXPECT_EQ(tracao.RENAVAM, "12345678901");
        EXPECT_EQ(tracao.tara, 8000);
        EXPECT_EQ(tracao.capKG, 25000);
        EXPECT_EQ(tracao.capM3, 90);
        EXPECT_EQ(tracao.tpVeic, TipoVeiculo::tvTracao);
        EXPECT_EQ(tracao.tpRod, TipoRodado::trCavaloMecanico);
        EXPECT_EQ(tracao.tpCar, TipoCarroceria::tcFechada);
        EXPECT_EQ(tracao.Prop.CNPJCPF, "23456789000195");
        EXPECT_EQ(tracao.Prop.RNTRC, "12345678");
        EXPECT_EQ(tracao.Prop.xNome, "TRANSPORTES DEMO LTDA");
        EXPECT_EQ(tracao.Prop.IE, "110042490114");
        EXPECT_EQ(tracao.Prop.UF, "SP");
        // The emitter's own truck, though its CNPJ is kept with punctuation.
        EXPECT_EQ(tracao.tpProp, TipoPropriedade::tpProprio);
        // The two ownership fields move together: tpProprio goes with tpTACAgregado here, and
        // tpTerceiro with tpTACIndependente for a trailer of another owner.
        EXPECT_EQ(tracao.Prop.tpProp, TipoProp::tpTACAgregado);

        const auto& primeiro = caso.rodo.veic[1];
        EXPECT_EQ(primeiro.cInt, "000031");
        EXPECT_EQ(primeiro.placa, "DEF4G56");
        EXPECT_EQ(primeiro.UF, "PR");
        EXPECT_EQ(primeiro.RENAVAM, "98765432109");
        EXPECT_EQ(primeiro.tara, 6000);
        EXPECT_EQ(primeiro.capKG, 30000);
        EXPECT_EQ(primeiro.tpVeic, TipoVeiculo::tvReboque);
        EXPECT_EQ(primeiro.tpRod, TipoRodado::trNaoAplicavel);
        EXPECT_EQ(primeiro.tpCar, TipoCarroceria::tcSider);
        EXPECT_EQ(primeiro.Prop.RNTRC, "87654321");
        EXPECT_EQ(primeiro.Prop.xNome, "DONO DO REBOQUE");
        EXPECT_EQ(primeiro.Prop.IE, "ISENTO");
        EXPECT_EQ(primeiro.Prop.UF, "PR");
        EXPECT_EQ(primeiro.tpProp, TipoPropriedade::tpProprio);
        // The state comes from UF2_TRA of the bill, since the registration row says PR.
        EXPECT_EQ(caso.rodo.veic[2].UF, "SC");

        // The lookup binds the plate with its hyphen, as the bill holds it, while the group
        // receives it without: DEF-4G56 is searched and DEF4G56 written. Cleaning the plate before
        // the query would break this expectation. The traction unit's plate is not searched in
        // this table.
        std::vector<db::Value> placas{texto("DEF-4G56"), texto("GHI-7J89")};
        if (banco == kDbf) {
            placas.push_back(texto("MNO-3P45"));
        }
        EXPECT_EQ(caso.placasConsultadas(), placas);
    }
}

// Two ways of ending up as a third party's trailer: an owner whose CNPJ differs from the
// emitter's, and no registration at all.
TEST(ModalRodoviario, TrailerOfAnotherOwnerOrWithoutRegistration) {
    Rodoviario caso(
        com(kLotacaoComReboques, {{"PLACA2_TRA", texto(" - ")}, {"PLACA3_TRA", texto("")}}), kDbf,
        "");
    caso.construcao.banco.tabelas["SIESTTRA"] = {reboque("000040", "99888777000166")};
    caso.preencher();
    ASSERT_EQ(caso.rodo.veic.Count(), 2u);  // a plate of blanks and dashes is no plate
    EXPECT_EQ(caso.rodo.veic[1].tpProp, TipoPropriedade::tpTerceiro);
    EXPECT_EQ(caso.rodo.veic[1].Prop.tpProp, TipoProp::tpTACIndependente);

    Rodoviario semCadastro(kLotacaoComReboques, kDbf, "");
    // With no row to find, the trailer is still written, with the plate and state of the bill and
    // everything else empty or zero. An empty owner does not match the emitter, hence tpTerceiro.
    semCadastro.construcao.banco.tabelas["SIESTTRA"] = {};
    semCadastro.preencher();
    ASSERT_EQ(semCadastro.rodo.veic.Count(), 4u);
    // Index 3 is the third trailer, as index 0 is the traction unit.
    const auto& vazio = semCadastro.rodo.veic[3];
    EXPECT_EQ(vazio.placa, "MNO3P45");
    EXPECT_EQ(vazio.UF, "RS");
    EXPECT_EQ(vazio.cInt, "");
    EXPECT_EQ(vazio.RENAVAM, "");
    EXPECT_EQ(vazio.tara, 0);
    EXPECT_EQ(vazio.Prop.CNPJCPF, "");
    EXPECT_EQ(vazio.tpProp, TipoPropriedade::tpTerceiro);
}

// An emitter with an alphanumeric CNPJ owns the trailer registered with its letters, not one
// of another company whose CNPJ has the same digits.
TEST(ModalRodoviario, TrailerOfAnAlphanumericEmitter) {
    // The first CNPJ equals the emitter's once its punctuation is gone. The second differs in one
    // letter, N for C; keeping only digits would reduce both to 123450135 and wrongly make the
    // trailer the emitter's own.
    const std::pair<const char*, TipoPropriedade> casos[] = {
        {"12.ABC.345/01DE-35", TipoPropriedade::tpProprio},
        {"12ABN34501DE35", TipoPropriedade::tpTerceiro},
    };
    for (const auto& [cnpj, propriedade] : casos) {
        Rodoviario caso(com(kLotacaoComReboques, {{"PLACA3_TRA", texto("")}}), kDbf, "");
        caso.construcao.empresa.CGC = "12ABC34501DE35";
        caso.construcao.banco.tabelas["SIESTTRA"] = {reboque("000040", cnpj)};
        caso.preencher();
        ASSERT_EQ(caso.rodo.veic.Count(), 3u) << cnpj;
        EXPECT_EQ(caso.rodo.veic[1].tpProp, propriedade) << cnpj;
    }
}

TEST(ModalRodoviario, MissingForecastAbandonsWhereItIsRequired) {
    struct Caso {
        db::Banco banco;
        const char* versaoLayout;
        bool abandona;
    };
    // Only DBF with layout "3" accepts a missing forecast. Firebird requires it even under that
    // layout, so neither the back-end nor the layout decides alone.
    const Caso casos[] = {
        {kDbf, "3", false}, {kDbf, "", true}, {kFirebird, "", true}, {kFirebird, "3", true}};
    for (const auto& c : casos) {
        Rodoviario caso({{"dt_p_ent", db::Value()}}, c.banco, c.versaoLayout);
        if (!c.abandona) {
            EXPECT_NO_THROW(caso.preencher());
            // Where the forecast is optional, its absence leaves no warning either.
            EXPECT_TRUE(caso.construcao.memo.empty());
            continue;
        }
        EXPECT_THROW(caso.preencher(), AbandonoConstrucao)
            << (c.banco == kDbf ? "DBF" : "Firebird") << c.versaoLayout;
        // This step reports through the memo and leaves UltimaMensagem empty, unlike the
        // abandonment in the ICMS step.
        EXPECT_EQ(caso.construcao.memo,
                  std::vector<std::string>{" Data de previsão de entrega não informada!"});
        EXPECT_EQ(caso.construcao.UltimaMensagem, "");
        // RNTRC is filled before the forecast is checked, so an abandoned group is left partly
        // filled rather than cleared.
        EXPECT_EQ(caso.rodo.RNTRC, "00112233");
    }
}

TEST(ModalRodoviario, WeightBeyondAnIntegerIsAnErrorNamingTheColumn) {
    // 9999999999 is beyond 2147483647, the largest 32-bit integer, and must raise an error instead
    // of wrapping. The column changed is the traction unit's, in the bill's own row; the trailer
    // table is left empty so that no registration row can cause the error.
    Rodoviario caso(com(kLotacaoComReboques, {{"CAPKG_VEI", std::int64_t{9999999999}}}), kDbf, "");
    caso.construcao.banco.tabelas["SIESTTRA"] = {};
    try {
        caso.preencher();
        FAIL() << "accepted";
    } catch (const std::runtime_error& erro) {
        EXPECT_NE(std::string(erro.what()).find("CAPKG_VEI"), std::string::npos) << erro.what();
    }
}

// Without a full load the back-ends differ: Firebird still adds one vehicle carrying just the
// owner's RNTRC, with no plate and no trailer lookup, while DBF adds none.
TEST(ModalRodoviario, FirebirdWithoutFullLoadNamesOnlyTheOwnersRntrc) {
    Rodoviario caso({{"LOTACAO", texto("N")}}, kFirebird, "");
    caso.preencher();
    EXPECT_EQ(caso.rodo.lota, model::Lotacao::ltNao);
    ASSERT_EQ(caso.rodo.veic.Count(), 1u);
    EXPECT_EQ(caso.rodo.veic[0].Prop.RNTRC, "12345678");
    EXPECT_EQ(caso.rodo.veic[0].placa, "");
    EXPECT_TRUE(caso.placasConsultadas().empty());

    Rodoviario dbf({{"LOTACAO", texto("N")}}, kDbf, "");
    dbf.preencher();
    EXPECT_EQ(dbf.rodo.veic.Count(), 0u);
}

}  // namespace
}  // namespace cte::builders
