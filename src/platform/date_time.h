#pragma once

#include <string>
#include <string_view>

namespace platform {

// Days since 1899-12-30 00:00, the fraction being the time of day (Delphi's TDateTime).
using TDateTime = double;

struct DateTimeParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};

// Throws std::invalid_argument (Portuguese message) for a date or time that does not exist.
TDateTime encodeDateTime(const DateTimeParts& parts);
// Rounds to the millisecond first, as the host's tools do. Before 1899-12-30 the fraction is
// still the time of day (-1.25 is 29/12/1899 06:00). A value outside years 1-9999 (or not a
// number) decodes as 1899-12-30 00:00.
DateTimeParts decodeDateTime(TDateTime value);

// Delphi FormatDateTime tokens: yyyy yy m mm mmm mmmm d dd ddd dddd h hh n nn s ss z zzz
// am/pm, "quoted" and 'quoted' literals; m/mm right after h/hh means minutes. Month and day
// names are Brazilian Portuguese; '/' and ':' are written as they are.
std::string formatDateTime(std::string_view format, TDateTime value);

// Brazilian short date and long time: "dd/mm/yyyy" and "hh:nn:ss".
std::string dateToStr(TDateTime value);
std::string timeToStr(TDateTime value);
std::string dateTimeToStr(TDateTime value);  // date, a space, time

// Local time from the process time zone (TZ), in milliseconds.
TDateTime now();

// Where "now" comes from, so that logs and timings can be tested exactly.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual TDateTime now() const = 0;
};

class SystemClock final : public Clock {
  public:
    TDateTime now() const override { return platform::now(); }
};

// Whether the text is a date "dd/mm/yyyy" that exists.
bool dataValida(std::string_view texto);

}  // namespace platform
