// Time zones: by state with the daylight saving rules, manual offsets, the system zone.
#include "cte/xml/fuso_horario.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "cte/xml/dfe_exception.h"
#include "platform/date_time.h"

namespace cte::xml {
namespace {

// Noon by default keeps a case clear of midnight, where the summer time changes are expected to
// fall. Pass the hour when the test depends on it.
platform::TDateTime data(int ano, int mes, int dia, int hora = 12) {
    return platform::encodeDateTime({ano, mes, dia, hora});
}

// The offset then comes from the state code and the date, without reading TZ.
TimeZoneConf porEstado() {
    TimeZoneConf configuracao;
    configuracao.setModo(ModoDeteccao::tzPCN);
    return configuracao;
}

// State codes covering three behaviours: -03:00 with summer time, -04:00 with summer time, and
// -03:00 all year.
constexpr int kSP = 35;
constexpr int kMS = 50;
constexpr int kBA = 29;

struct CasoVerao {
    // Used only in the failure message.
    const char* quando;
    int ano, mes, dia;
    int codigoUF;
    const char* fuso;
};

class FusoPorEstado : public ::testing::TestWithParam<CasoVerao> {};

// Each date is tested at noon, so a starting Sunday already expects the summer offset and an
// ending Sunday the normal one. In 2012 the third Sunday of February, the 19th, is Carnival
// Sunday, so the 19th and 25th still expect -02:00 and the 26th expects -03:00.
TEST_P(FusoPorEstado, SegueAsRegrasDoHorarioDeVerao) {
    const CasoVerao& caso = GetParam();
    EXPECT_EQ(FusoHorario(data(caso.ano, caso.mes, caso.dia), caso.codigoUF, porEstado()),
              caso.fuso)
        << caso.quando;
}

// Before 2018 summer time starts on the third Sunday of October, from 2018 on the first of
// November; it ends on the third Sunday of February, a week later when that is the Sunday of
// Carnival (2012: Easter 8 April, Carnival Sunday 19 February).
INSTANTIATE_TEST_SUITE_P(
    Verao, FusoPorEstado,
    ::testing::Values(
        CasoVerao{"sábado antes do início de 2017", 2017, 10, 14, kSP, "-03:00"},
        CasoVerao{"terceiro domingo de outubro de 2017", 2017, 10, 15, kSP, "-02:00"},
        CasoVerao{"véspera do fim em 2018", 2018, 2, 17, kSP, "-02:00"},
        CasoVerao{"terceiro domingo de fevereiro de 2018", 2018, 2, 18, kSP, "-03:00"},
        CasoVerao{"terceiro domingo de outubro de 2018 já não inicia", 2018, 10, 21, kSP, "-03:00"},
        CasoVerao{"sábado antes do início de 2018", 2018, 11, 3, kSP, "-03:00"},
        CasoVerao{"primeiro domingo de novembro de 2018", 2018, 11, 4, kSP, "-02:00"},
        CasoVerao{"véspera do fim em 2019", 2019, 2, 16, kSP, "-02:00"},
        CasoVerao{"terceiro domingo de fevereiro de 2019", 2019, 2, 17, kSP, "-03:00"},
        CasoVerao{"abolido: novembro de 2019 já não inicia", 2019, 11, 10, kSP, "-03:00"},
        CasoVerao{"abolido: janeiro de 2027", 2027, 1, 4, kSP, "-03:00"},
        CasoVerao{"domingo de Carnaval de 2012 ainda no verão", 2012, 2, 19, kSP, "-02:00"},
        CasoVerao{"véspera do fim adiado de 2012", 2012, 2, 25, kSP, "-02:00"},
        CasoVerao{"fim adiado de 2012", 2012, 2, 26, kSP, "-03:00"},
        CasoVerao{"Mato Grosso do Sul no verão", 2017, 12, 1, kMS, "-03:00"},
        CasoVerao{"Mato Grosso do Sul fora do verão", 2017, 6, 1, kMS, "-04:00"},
        CasoVerao{"Bahia não adota o verão", 2017, 12, 1, kBA, "-03:00"},
        CasoVerao{"Acre", 2017, 12, 1, 12, "-05:00"},
        CasoVerao{"Amazonas", 2017, 12, 1, 13, "-04:00"},
        CasoVerao{"código 90 conta como DF", 2017, 12, 1, 90, "-02:00"},
        CasoVerao{"sem estado conta como DF", 2017, 12, 1, 0, "-02:00"}));

struct CasoPascoa {
    int ano, mes, dia;
};

class Pascoa : public ::testing::TestWithParam<CasoPascoa> {};

// Years that take the two exceptions of the Gauss rule (1981, 1954) and ordinary ones.
TEST_P(Pascoa, RegraDeGauss) {
    const CasoPascoa& caso = GetParam();
    // Both sides become text so that a failure prints dates, and the expected one is built at hour
    // 0 since only the day matters.
    EXPECT_EQ(platform::dateToStr(DomingoDePascoa(caso.ano)),
              platform::dateToStr(data(caso.ano, caso.mes, caso.dia, 0)));
}

// The plain rule gives 26 April for 1981 and 25 April for 1954, and the exceptions bring both back
// a week, to the 19th and the 18th. 2038 guards the opposite mistake: its 25 April must not be
// moved.
INSTANTIATE_TEST_SUITE_P(Anos, Pascoa,
                         ::testing::Values(CasoPascoa{1954, 4, 18}, CasoPascoa{1981, 4, 19},
                                           CasoPascoa{2012, 4, 8}, CasoPascoa{2015, 4, 5},
                                           CasoPascoa{2018, 4, 1}, CasoPascoa{2019, 4, 21},
                                           CasoPascoa{2024, 3, 31}, CasoPascoa{2038, 4, 25}));

// Easter 2015 is 5 April. Going back 35 days gives 1 March, and 14 more give 15 February; seven
// whole weeks always land on a Sunday.
TEST(Carnaval, QuarentaENoveDiasAntesDaPascoa) {
    EXPECT_EQ(platform::dateToStr(DomingoDeCarnaval(2015)), "15/02/2015");
}

struct CasoManual {
    const char* fuso;
    const char* erro;
};

class FusoManual : public ::testing::TestWithParam<CasoManual> {};

// The text is checked when it is set, not when an offset is later asked for, so the exception must
// come from the setter.
TEST_P(FusoManual, RecusaComAMensagemDoDefeito) {
    TimeZoneConf configuracao;
    configuracao.setModo(ModoDeteccao::tzManual);
    try {
        configuracao.setTimeZoneStr(GetParam().fuso);
        // Leaves the test at once, so the final check runs only after a refusal.
        FAIL() << "aceitou " << GetParam().fuso;
    } catch (const DFeException& erro) {
        EXPECT_STREQ(erro.what(), GetParam().erro);
    }
    // A refused text must not be stored: the zone stays empty, as it was before the call.
    EXPECT_EQ(configuracao.TimeZoneStr(), "");
}

// The cases also fix the order of the checks: length, sign, colon, hour, minute. "-3:00" has no
// colon in fourth place either, yet the length is reported; "03:00 " has six characters, so it
// gets past the length and fails on the sign. -12 and +15 sit just outside the hour limits, and a
// letter in the hour gets the range message too.
INSTANTIATE_TEST_SUITE_P(
    Mensagens, FusoManual,
    ::testing::Values(CasoManual{"-3:00", "Tamanho de TimeZone deve ser 6. Ex: -03:00"},
                      CasoManual{"-03:000", "Tamanho de TimeZone deve ser 6. Ex: -03:00"},
                      CasoManual{"03:00 ", "Primeiro caractere deve ser \"+,-\". Ex: -03:00"},
                      CasoManual{"-03-00", "Quarto caractere deve ser \":\". Ex: -03:00"},
                      CasoManual{"-12:00", "Hora deve estar entre -11 a +14. Ex: -03:00"},
                      CasoManual{"+15:00", "Hora deve estar entre -11 a +14. Ex: -03:00"},
                      CasoManual{"-0a:00", "Hora deve estar entre -11 a +14. Ex: -03:00"},
                      CasoManual{"-03:60", "Minuto deve estar entre 0 a 59. Ex: -03:00"}));

// The process zone is the one CTest sets for every test.
class FusoDoSistema : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* atual = std::getenv("TZ");
        // Copied into a string because the setenv below may invalidate the pointer that getenv
        // returned.
        anterior_ = atual == nullptr ? "" : atual;
        setenv("TZ", "America/Sao_Paulo", 1);
        // Makes the C library reread TZ; changing the variable alone may leave the old zone in
        // use.
        tzset();
    }
    // Runs even when an assertion fails, so the zone set here does not reach later tests in the
    // same process.
    void TearDown() override {
        setenv("TZ", anterior_.c_str(), 1);
        tzset();
    }
    std::string anterior_;
};

TEST_F(FusoDoSistema, OffsetDaDataNaZonaDoProcesso) {
    // São Paulo kept summer time until February 2019.
    EXPECT_EQ(FusoHorarioDoSistema(data(2018, 12, 1)), "-02:00");
    // The same day of the year without summer time, so the offset must follow the date given and
    // not be one fixed value for the zone.
    EXPECT_EQ(FusoHorarioDoSistema(data(2026, 12, 1)), "-03:00");
}

// A default configuration works by state. The hour stays 14:00 in both results and only the offset
// changes, since DataHoraComFuso labels a time and does not convert it.
TEST(FusoPadrao, OEstadoDoEmitente) {
    EXPECT_EQ(TimeZoneConf().Modo(), ModoDeteccao::tzPCN);
    EXPECT_EQ(DataHoraComFuso(data(2026, 12, 10, 14), kSP, TimeZoneConf()),
              "2026-12-10T14:00:00-03:00");
    EXPECT_EQ(DataHoraComFuso(data(2026, 12, 10, 14), 13, TimeZoneConf()),
              "2026-12-10T14:00:00-04:00");
}

// The zone of the server's clock for one test.
class RelogioDoServidor : public ::testing::Test {
  protected:
    // Can be called several times in a test; TearDown restores the zone found by SetUp, not the
    // previous one.
    void zona(const char* tz) {
        setenv("TZ", tz, 1);
        tzset();
    }
    void SetUp() override {
        const char* atual = std::getenv("TZ");
        // Keeps an unset TZ apart from an empty one, so TearDown can remove the variable instead
        // of leaving it empty.
        anterior_ = atual == nullptr ? std::nullopt : std::optional<std::string>(atual);
    }
    void TearDown() override {
        if (anterior_) {
            setenv("TZ", anterior_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    std::optional<std::string> anterior_;
};

// Conversion takes two steps: HoraDoDocumento moves the server's time to the document's zone, then
// DataHoraComFuso writes it with the offset. Both need the same state and configuration, or the
// hour and the offset would disagree. For example, 18:00 in UTC becomes 15:00 and is written with
// -03:00.
TEST_F(RelogioDoServidor, HoraDoServidorViraAHoraDoEstado) {
    struct Caso {
        const char* tz;
        int hora;
        int codigoUF;
        const char* escrito;
    };
    const Caso casos[] = {
        {"UTC", 18, kSP, "2026-12-10T15:00:00-03:00"},
        {"UTC", 1, kSP, "2026-12-09T22:00:00-03:00"},  // the state is still on the day before
        {"UTC", 18, 12, "2026-12-10T13:00:00-05:00"},
        {"America/Sao_Paulo", 18, kSP, "2026-12-10T18:00:00-03:00"},
        {"Europe/Lisbon", 18, kMS, "2026-12-10T14:00:00-04:00"},
    };
    for (const Caso& caso : casos) {
        // Must come before the conversion, which reads the server's time in the process zone.
        zona(caso.tz);
        const platform::TDateTime servidor = data(2026, 12, 10, caso.hora);
        EXPECT_EQ(DataHoraComFuso(HoraDoDocumento(servidor, caso.codigoUF, porEstado()),
                                  caso.codigoUF, porEstado()),
                  caso.escrito)
            << caso.tz << " " << caso.hora;
    }
    // A manual zone overrides the state: 18:00 UTC plus 5:30 is 23:30, even though the state
    // passed is São Paulo.
    zona("UTC");
    TimeZoneConf manual;
    manual.setModo(ModoDeteccao::tzManual);
    manual.setTimeZoneStr("+05:30");
    EXPECT_EQ(DataHoraComFuso(HoraDoDocumento(data(2026, 12, 10, 18), kSP, manual), kSP, manual),
              "2026-12-10T23:30:00+05:30");
    TimeZoneConf sistema;
    sistema.setModo(ModoDeteccao::tzSistema);
    // In system mode the server's time is already the document's time, so it comes back unchanged.
    EXPECT_EQ(HoraDoDocumento(data(2026, 12, 10, 18), kSP, sistema), data(2026, 12, 10, 18));
}

TEST_F(FusoDoSistema, ManualVazioUsaOSistemaESairDoManualLimpa) {
    TimeZoneConf configuracao;
    configuracao.setModo(ModoDeteccao::tzManual);
    // With no manual text set, the offset comes from the process zone, which the fixture has set
    // to São Paulo.
    EXPECT_EQ(FusoHorario(data(2026, 12, 1), kSP, configuracao), "-03:00");
    configuracao.setTimeZoneStr("+05:30");
    EXPECT_EQ(DataHoraComFuso(data(2026, 12, 1, 8), kSP, configuracao),
              "2026-12-01T08:00:00+05:30");
    configuracao.setModo(ModoDeteccao::tzSistema);
    // Leaving manual mode discards the text, so an old offset cannot return if manual mode is
    // chosen again.
    EXPECT_EQ(configuracao.TimeZoneStr(), "");
}

}  // namespace
}  // namespace cte::xml
