// The host's serial date-time: known serials, millisecond round trips, formats.
#include "platform/date_time.h"

#include <gtest/gtest.h>
#include <time.h>

#include <cstdlib>
#include <stdexcept>

namespace platform {
namespace {

constexpr double kMsPerDay = 86'400'000.0;

struct Serial {
    DateTimeParts parts;
    TDateTime value;
};

const Serial kSerials[] = {
    {{1899, 12, 30}, 0.0},           {{1900, 1, 1}, 2.0},
    {{2000, 2, 29}, 36'585.0},       {{2026, 12, 14, 12}, 46'370.5},
    {{2026, 12, 14, 18}, 46'370.75}, {{1899, 12, 29, 6}, -1.25},
    {{1800, 1, 1}, -36'522.0},       {{1, 1, 1}, -693'593.0},
    {{9999, 12, 31}, 2'958'465.0},
};

TEST(DateTime, EncodesAndDecodesKnownSerials) {
    for (const Serial& s : kSerials) {
        EXPECT_DOUBLE_EQ(encodeDateTime(s.parts), s.value) << s.value;
        const DateTimeParts back = decodeDateTime(s.value);
        EXPECT_EQ(back.year, s.parts.year) << s.value;
        EXPECT_EQ(back.month, s.parts.month) << s.value;
        EXPECT_EQ(back.day, s.parts.day) << s.value;
        EXPECT_EQ(back.hour, s.parts.hour) << s.value;
    }
}

TEST(DateTime, EveryMillisecondOfADayRoundTrips) {
    const TDateTime day = encodeDateTime({2026, 12, 14});
    for (int ms = 0; ms < 86'400'000; ms += 997) {
        const DateTimeParts parts = decodeDateTime(day + ms / kMsPerDay);
        ASSERT_EQ(((parts.hour * 60 + parts.minute) * 60 + parts.second) * 1000 + parts.millisecond,
                  ms);
        ASSERT_EQ(parts.day, 14);
    }
}

TEST(DateTime, RejectsDatesThatDoNotExist) {
    const DateTimeParts invalid[] = {{2026, 2, 29},    {2026, 13, 1},       {2026, 4, 31},
                                     {2026, 1, 1, 24}, {2026, 1, 1, 0, 60}, {0, 1, 1}};
    for (const DateTimeParts& parts : invalid) {
        EXPECT_THROW(encodeDateTime(parts), std::invalid_argument) << parts.month;
    }
}

struct Formatted {
    const char* format;
    DateTimeParts parts;
    const char* expected;
};

const Formatted kFormats[] = {
    {"hh:mm:ss:zzz", {2026, 12, 14, 9, 5, 7, 45}, "09:05:07:045"},
    {"ss:zzz", {2026, 12, 14, 9, 5, 7, 45}, "07:045"},
    {"dd/mm/yyyy", {2026, 1, 5}, "05/01/2026"},
    {"DD/MM/YYYY hh:nn:ss", {2026, 1, 5, 23, 59, 1}, "05/01/2026 23:59:01"},
    {"yyyy-mm-dd\"T\"hh:nn:ss", {2026, 12, 14, 8, 3, 9}, "2026-12-14T08:03:09"},
    {"yyyymmddhhnnss", {2026, 7, 4, 13, 2, 0}, "20260704130200"},
    {"dd/mm/yy", {2009, 3, 1}, "01/03/09"},
    {"dd.mm.yyyy", {2026, 12, 14}, "14.12.2026"},
    {"d/m/yy h:n:s.z", {2026, 3, 4, 5, 6, 7, 8}, "4/3/26 5:6:7.8"},
    {"hh 'h' mm", {2026, 3, 4, 5, 6}, "05 h 06"},
    {"hh:mm dd/mm", {2026, 3, 4, 5, 6}, "05:06 04/03"},
    {"ddd dddd", {2026, 12, 14}, "seg segunda-feira"},
    {"ddd dddd", {2026, 12, 19}, "sáb sábado"},
    {"ddd dddd", {2026, 12, 13}, "dom domingo"},
    {"mmm mmmm", {2026, 3, 1}, "mar março"},
    {"mmm mmmm", {2026, 12, 1}, "dez dezembro"},
    {"c", {2026, 12, 14, 8, 3, 9}, "14/12/2026 08:03:09"},
    {"h:nn am/pm", {2026, 12, 14, 0, 3}, "12:03 am"},
    {"h:nn AM/PM", {2026, 12, 14, 13, 3}, "1:03 PM"},
    {"t", {2026, 12, 14, 13, 3, 5}, "13:03"},
    {"yyyy", {987, 1, 1}, "0987"},
};

TEST(FormatDateTime, KnownValues) {
    for (const Formatted& f : kFormats) {
        EXPECT_EQ(formatDateTime(f.format, encodeDateTime(f.parts)), f.expected) << f.format;
    }
}

TEST(FormatDateTime, IntervalsFormatAsTimeOfDay) {
    EXPECT_EQ(formatDateTime("hh:mm:ss:zzz", 1'500 / kMsPerDay), "00:00:01:500");
    EXPECT_EQ(formatDateTime("ss:zzz", 61'234 / kMsPerDay), "01:234");
    EXPECT_EQ(formatDateTime("hh:mm:ss:zzz", 0.0), "00:00:00:000");
}

TEST(FormatDateTime, RoundsToTheMillisecondFirst) {
    const TDateTime lastMoment = encodeDateTime({2026, 12, 31, 23, 59, 59, 999});
    EXPECT_EQ(formatDateTime("dd/mm/yyyy hh:nn:ss:zzz", lastMoment + 0.6 / kMsPerDay),
              "01/01/2027 00:00:00:000");
    EXPECT_EQ(formatDateTime("dd/mm/yyyy hh:nn:ss:zzz", lastMoment + 0.4 / kMsPerDay),
              "31/12/2026 23:59:59:999");
    EXPECT_EQ(formatDateTime("ss:zzz", 999.5 / kMsPerDay), "01:000");
    EXPECT_EQ(formatDateTime("ss:zzz", 999.4 / kMsPerDay), "00:999");
}

TEST(FormatDateTime, BrazilianShortForms) {
    const TDateTime value = encodeDateTime({2026, 2, 3, 4, 5, 6});
    EXPECT_EQ(dateToStr(value), "03/02/2026");
    EXPECT_EQ(timeToStr(value), "04:05:06");
    EXPECT_EQ(dateTimeToStr(value), "03/02/2026 04:05:06");
}

// São Paulo has kept UTC-3 all year since 2019, so local time is exactly three hours behind.
TEST(Now, IsLocalTimeOfTheProcessZone) {
    ::setenv("TZ", "America/Sao_Paulo", 1);
    ::tzset();
    const time_t utcSeconds = ::time(nullptr);
    const TDateTime local = now();
    const double utc = static_cast<double>(utcSeconds) / 86'400.0 + 25'569.0;
    EXPECT_NEAR(local - utc, -3.0 / 24.0, 5.0 / 86'400.0);
}

}  // namespace
}  // namespace platform
