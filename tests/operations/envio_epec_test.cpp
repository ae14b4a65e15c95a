// The EPEC event: lot number beyond 32 bits, taker and ICMS details, schema-valid.
#include "operations/envio_epec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>

#include "cte/sefaz/gerador_evento_cte.h"
#include "cte/sefaz/retorno_evento_cte.h"
#include "cte/sefaz/schema_validation.h"
#include "support/cte_exemplos.h"

namespace {

using cte::model::CTe;
using cte::model::Tomador;
using cte_exemplos::reais;

// The number is made of two digits each for year, month, day, hour and minute: 26 12 14 19 04. The
// 59 seconds are dropped, so two calls within the same minute give the same number.
TEST(LoteEPEC, DezDigitosDaDataEHoraAlemDe32Bits) {
    const std::int64_t lote = operations::LoteEPEC(cte_exemplos::dataHora(2026, 12, 14, 19, 4, 59));
    EXPECT_EQ(lote, 2612141904);
    // The 32-bit maximum is 2147483647, so a lot number kept in a plain int would overflow.
    EXPECT_GT(lote, std::numeric_limits<std::int32_t>::max());
}

// Which party is the taker, and what the event must then carry.
struct CasoTomador {
    const char* nome;
    // Changes the example CT-e before the event is built; the fields below are what the event must
    // then say about the taker.
    std::function<void(CTe&)> ajustar;
    const char* toma;
    const char* UF;
    const char* CNPJCPF;
    const char* IE;
};

// Each row makes another party the taker; the checks that do not depend on the taker are repeated
// for every one.
class TomadorEPEC : public ::testing::TestWithParam<CasoTomador> {};

TEST_P(TomadorEPEC, DetalheVemDoConhecimento) {
    CTe cte = cte_exemplos::cteRodoviario();
    // The Id carries the prefix "CTe" before the key, and the event must hold the key alone, as
    // checked below.
    cte.infCTe.Id = "CTe" + std::string(cte_exemplos::kChaveRodoviario);
    GetParam().ajustar(cte);
    const auto agora = cte_exemplos::dataHora(2026, 12, 14, 10, 30);
    const cte::sefaz::InfEvento evento = operations::EventoEPEC(cte, agora);
    EXPECT_EQ(evento.chCTe, cte_exemplos::kChaveRodoviario);
    EXPECT_EQ(evento.CNPJ, cte_exemplos::kCnpjEmitente);
    EXPECT_EQ(evento.nSeqEvento, 1);
    // The time is handed in, not read from a clock, so the result is exactly repeatable.
    EXPECT_EQ(evento.dhEvento, agora);
    const cte::sefaz::DetEvento& detalhe = evento.detEvento;
    // The leading space is part of the expected text.
    EXPECT_EQ(detalhe.xJust, " Problemas de conexao com a internet");
    EXPECT_EQ(detalhe.toma, GetParam().toma);
    EXPECT_EQ(detalhe.UF, GetParam().UF);
    EXPECT_EQ(detalhe.CNPJCPF, GetParam().CNPJCPF);
    EXPECT_EQ(detalhe.IE, GetParam().IE);
    // Values, transport mode, route and issue date are taken from the CT-e whoever the taker is.
    EXPECT_EQ(detalhe.vTPrest, reais(1850.00));
    EXPECT_EQ(detalhe.vCarga, reais(48750.00));
    EXPECT_EQ(detalhe.modal, "01");
    EXPECT_EQ(detalhe.UFIni, cte.ide.UFIni);
    EXPECT_EQ(detalhe.UFFim, cte.ide.UFFim);
    EXPECT_EQ(detalhe.dhEmi, cte.ide.dhEmi);
}

// The first row changes nothing because the example already has the sender as its taker. The
// state, document and registration must come from the party chosen, and the registration is passed
// on as written, either with its dots or as "ISENTO".
INSTANTIATE_TEST_SUITE_P(
    Papeis, TomadorEPEC,
    ::testing::Values(
        CasoTomador{"Remetente", [](CTe&) {}, "0", "SP", "43215678000102", "110.042.490.114"},
        CasoTomador{"Expedidor", [](CTe& c) { c.ide.toma03.Toma = Tomador::tmExpedidor; }, "1",
                    "SP", "55789123000145", "582314567118"},
        CasoTomador{"Recebedor", [](CTe& c) { c.ide.toma03.Toma = Tomador::tmRecebedor; }, "2",
                    "SC", "79456123000191", "254871236"},
        CasoTomador{"Destinatario", [](CTe& c) { c.ide.toma03.Toma = Tomador::tmDestinatario; },
                    "3", "PR", "51987234000105", "9015482310"},
        CasoTomador{"Outro",
                    [](CTe& c) {
                        // toma03 still names the sender here, so the expected code 4 shows that
                        // toma4 wins once it is set to tmOutros. Its data is not a party of the
                        // CT-e and has to be filled in field by field.
                        c.ide.toma4.toma = Tomador::tmOutros;
                        c.ide.toma4.CNPJCPF = "11222333000181";
                        c.ide.toma4.IE = "ISENTO";
                        c.ide.toma4.xNome = "ESCRITORIO CONTABIL LTDA";
                        c.ide.toma4.enderToma.UF = "MG";
                    },
                    "4", "MG", "11222333000181", "ISENTO"}),
    [](const auto& caso) { return std::string(caso.param.nome); });

// valor is the ICMS the event must carry after ajustar has picked the tax group.
struct CasoICMS {
    const char* nome;
    std::function<void(cte::model::ICMS&)> ajustar;
    double valor;
};

class ICMSDoEPEC : public ::testing::TestWithParam<CasoICMS> {};

TEST_P(ICMSDoEPEC, ValorDoGrupoEscrito) {
    CTe cte = cte_exemplos::cteRodoviario();
    GetParam().ajustar(cte.imp.ICMS);
    // No Id is set and the time is 0, since only the ICMS value is looked at.
    EXPECT_EQ(operations::EventoEPEC(cte, 0).detEvento.vICMS, reais(GetParam().valor));
}

// SituTrib decides which group's value is used. The rows leave the example's own 222.00 in place
// and add a different amount to another group, so reading the wrong group, or adding groups up,
// would show.
INSTANTIATE_TEST_SUITE_P(Grupos, ICMSDoEPEC,
                         ::testing::Values(CasoICMS{"Tributado", [](cte::model::ICMS&) {}, 222.00},
                                           CasoICMS{"Reducao",
                                                    [](cte::model::ICMS& i) {
                                                        i.SituTrib = cte::model::CSTIcms::cst20;
                                                        i.ICMS20.vICMS = reais(111.10);
                                                    },
                                                    111.10},
                                           CasoICMS{"Outros",
                                                    [](cte::model::ICMS& i) {
                                                        i.SituTrib = cte::model::CSTIcms::cst90;
                                                        i.ICMS90.vICMS = reais(55.50);
                                                    },
                                                    55.50},
                                           CasoICMS{"OutraUF",
                                                    [](cte::model::ICMS& i) {
                                                        // The group for another state has its own field
                                                        // name, vICMSOutraUF, so it needs a branch of its
                                                        // own.
                                                        i.SituTrib =
                                                            cte::model::CSTIcms::cstICMSOutraUF;
                                                        i.ICMSOutraUF.vICMSOutraUF = reais(70.00);
                                                    },
                                                    70.00},
                                           CasoICMS{"Isento",
                                                    [](cte::model::ICMS& i) {
                                                        // An exempt CT-e has no ICMS value to send. The
                                                        // result must be 0.00 even though the example's
                                                        // 222.00 is still stored in the group it came from.
                                                        i.SituTrib = cte::model::CSTIcms::cst40;
                                                    },
                                                    0.00}),
                         [](const auto& caso) { return std::string(caso.param.nome); });

// The detail written from a real CT-e passes the authority's schema of the EPEC.
TEST(EventoEPEC, DetalheEscritoValidaNoEsquema) {
    CTe cte = cte_exemplos::cteRodoviario();
    cte.infCTe.Id = "CTe" + std::string(cte_exemplos::kChaveRodoviario);
    // Runs the real event writer on the result, so the test covers the form of the written fields
    // and not only the values in the structure.
    const cte::sefaz::EventoEscrito escrito = cte::sefaz::GerarEventoCTe(
        operations::EventoEPEC(cte, cte_exemplos::dataHora(2026, 12, 14, 10, 30)), "3.00", true);
    // The streamed part is evaluated only when the check fails, that is when there is at least one
    // alert, so front() is never called on an empty list.
    EXPECT_TRUE(escrito.alertas.empty()) << escrito.alertas.front();
    std::string erro;
    // The schema describes the EPEC detail, not the whole event, so that part is cut out of the
    // written XML first. On failure the validator's text and the full XML are printed.
    EXPECT_TRUE(cte::sefaz::ValidarXml(
        cte::sefaz::DetalheDoEvento(escrito.XML),
        (std::filesystem::path(QV_PROGRAM_DIR) / "Schemas" / "V300" / "evEPECCTe_v3.00.xsd")
            .string(),
        erro))
        << erro << "\n"
        << escrito.XML;
}

}  // namespace
