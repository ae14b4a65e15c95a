#pragma once

#include <gtest/gtest.h>

#include "cte/xml/fuso_horario.h"

namespace testing_support {

// The writers take their offsets from the process time-zone setting; pinning it to -03:00 makes
// the expected texts hold whatever the machine's zone. The setting is put back afterwards.
class ComFusoFixo : public ::testing::Test {
  protected:
    void SetUp() override {
        anterior_ = cte::xml::ConfiguracaoFusoHorario();
        cte::xml::TimeZoneConf manual;
        manual.setModo(cte::xml::ModoDeteccao::tzManual);
        manual.setTimeZoneStr("-03:00");
        cte::xml::DefinirConfiguracaoFusoHorario(manual);
    }
    void TearDown() override { cte::xml::DefinirConfiguracaoFusoHorario(anterior_); }

  private:
    cte::xml::TimeZoneConf anterior_;
};

}  // namespace testing_support
