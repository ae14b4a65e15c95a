#pragma once

#include <string>
#include <string_view>

#include "platform/date_time.h"

namespace cte::xml {

// Where the UTC offset of the documents' date-times comes from.
enum class ModoDeteccao {
    tzSistema,  // the process time zone (TZ)
    tzPCN,      // the emitter's state, with the Brazilian summer-time rules
    tzManual,   // a configured "-03:00"
};

// The time-zone setting the writers share: by default the emitter's state, since the server's
// own zone (often UTC) says nothing about where the CT-e is issued. Setting a manual offset
// checks its form and raises DFeException with the reason; an empty one means the system offset.
class TimeZoneConf {
  public:
    ModoDeteccao Modo() const { return modo_; }
    // Leaving the manual mode clears the manual offset.
    void setModo(ModoDeteccao modo);

    const std::string& TimeZoneStr() const { return timeZoneStr_; }
    void setTimeZoneStr(std::string_view fuso);

  private:
    ModoDeteccao modo_ = ModoDeteccao::tzPCN;
    std::string timeZoneStr_;
};

// The setting of the process. Copy it out before use when another thread may change it.
TimeZoneConf ConfiguracaoFusoHorario();
void DefinirConfiguracaoFusoHorario(const TimeZoneConf& configuracao);

// "-03:00" for the local date-time `data`: the system's offset at that moment, the one of the
// state (IBGE code `codigoUF`; 0, 90 and 91 count as DF), or the manual one.
std::string FusoHorario(platform::TDateTime data, int codigoUF, const TimeZoneConf& configuracao);

// "YYYY-MM-DDTHH:MM:SS-03:00".
std::string DataHoraComFuso(platform::TDateTime data, int codigoUF,
                            const TimeZoneConf& configuracao);

// The offset of the process time zone at the local date-time `data`.
std::string FusoHorarioDoSistema(platform::TDateTime data);

// A reading of this server's clock (local to the process time zone) as the wall-clock time of
// the offset the documents carry, so that it names the same instant once written with
// DataHoraComFuso: a server on UTC at 18:00 gives 15:00 for São Paulo. The system mode keeps it.
platform::TDateTime HoraDoDocumento(platform::TDateTime horaDoServidor, int codigoUF,
                                    const TimeZoneConf& configuracao);

// Brazilian summer time as it was ruled: from the third Sunday of October (the first of
// November from 2018 on) up to the third Sunday of February, moved one week later when that
// Sunday is the Sunday of Carnival. True for the days from the first up to the day before
// the last. Abolished in 2019: the summer of 2018-2019 was the last.
bool HorarioDeVerao(platform::TDateTime data);

// Easter Sunday by the Gauss rule, and the Sunday of Carnival 49 days before it.
platform::TDateTime DomingoDePascoa(int ano);
platform::TDateTime DomingoDeCarnaval(int ano);

}  // namespace cte::xml
