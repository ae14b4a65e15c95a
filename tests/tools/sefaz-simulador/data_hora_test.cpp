// The authority's clock reads the client's date-times at their own UTC offset.

#include <gtest/gtest.h>

#include <optional>

#include "data_hora.h"

namespace {

// Without a value in `instante` the text must be refused, not read as some default time.
struct Caso {
    const char* texto;
    std::optional<std::time_t> instante;
};

TEST(DataHoraSimulador, LeOInstanteNoDeslocamentoDoTexto) {
    // Three spellings share one instant: 10:30 at -03:00, 13:30 at +00:00 and 08:00 at -05:30 are
    // all 13:30 UTC, so the minutes of the offset must count too.
    const Caso casos[] = {
        {"1970-01-01T00:00:00+00:00", 0},
        {"2026-12-14T10:30:00-03:00", 1797255000},  // 13:30 UTC
        {"2026-12-14T13:30:00+00:00", 1797255000},
        {"2026-12-14T08:00:00-05:30", 1797255000},
        {"2024-02-29T12:00:00-03:00", 1709218800},  // leap day
        {"2026-12-14T10:30:00", std::nullopt},      // no offset
        {"2026-12-14 10:30:00-03:00", std::nullopt},
        {"2026-13-14T10:30:00-03:00", std::nullopt},
        {"2026-12-14T24:00:00-03:00", std::nullopt},
        {"2026-12-14T10:3a:00-03:00", std::nullopt},
        {"", std::nullopt},
    };
    for (const Caso& caso : casos)
        EXPECT_EQ(simulador::LerDataHora(caso.texto), caso.instante) << caso.texto;
}

// Writing and reading must agree on the offset, whichever one DataHoraLocal writes; the current
// time adds an instant that differs at each run.
TEST(DataHoraSimulador, OQueEscreveLeDeVolta) {
    for (const std::time_t instante : {std::time_t{0}, std::time_t{1797255000}, std::time(nullptr)})
        EXPECT_EQ(simulador::LerDataHora(simulador::DataHoraLocal(instante)), instante);
}

}  // namespace
