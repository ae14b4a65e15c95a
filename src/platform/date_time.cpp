// Delphi-style date-times: encoding, decoding, formatting and a testable clock.
#include "platform/date_time.h"

#include <time.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include <fmt/format.h>

namespace platform {
namespace {

bool digitos(std::string_view texto, std::size_t quantidade) {
    return texto.size() == quantidade &&
           std::all_of(texto.begin(), texto.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int valorDosDigitos(std::string_view digitos) {
    int valor = 0;
    for (const char c : digitos) {
        valor = valor * 10 + (c - '0');
    }
    return valor;
}

constexpr std::int64_t kMsPerDay = 86'400'000;
constexpr std::int64_t kDaysFrom1899To1970 = 25'569;
// 0001-01-01 and 9999-12-31 as day numbers, the range the host's dates can hold.
constexpr double kFirstDay = -693'593;
constexpr double kLastDay = 2'958'466;

constexpr std::array<std::string_view, 7> kShortDayNames = {"dom", "seg", "ter", "qua",
                                                            "qui", "sex", "sáb"};
constexpr std::array<std::string_view, 7> kLongDayNames = {
    "domingo",      "segunda-feira", "terça-feira", "quarta-feira",
    "quinta-feira", "sexta-feira",   "sábado"};
constexpr std::array<std::string_view, 12> kShortMonthNames = {
    "jan", "fev", "mar", "abr", "mai", "jun", "jul", "ago", "set", "out", "nov", "dez"};
constexpr std::array<std::string_view, 12> kLongMonthNames = {
    "janeiro", "fevereiro", "março",    "abril",   "maio",     "junho",
    "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro"};

// Days between 1970-01-01 and a date of the proleptic Gregorian calendar, and back
// (the well-known era-based conversion).
std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day) {
    year -= month <= 2;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146'097 + static_cast<std::int64_t>(dayOfEra) - 719'468;
}

void civilFromDays(std::int64_t days, DateTimeParts& parts) {
    days += 719'468;
    const std::int64_t era = (days >= 0 ? days : days - 146'096) / 146'097;
    const auto dayOfEra = static_cast<unsigned>(days - era * 146'097);
    const unsigned yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned monthIndex = (5 * dayOfYear + 2) / 153;
    parts.day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    parts.month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    parts.year =
        static_cast<int>(static_cast<std::int64_t>(yearOfEra) + era * 400 + (parts.month <= 2));
}

bool isLeapYear(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int daysInMonth(int year, int month) {
    constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

bool isValid(const DateTimeParts& p) {
    return p.year >= 1 && p.year <= 9999 && p.month >= 1 && p.month <= 12 && p.day >= 1 &&
           p.day <= daysInMonth(p.year, p.month) && p.hour >= 0 && p.hour < 24 && p.minute >= 0 &&
           p.minute < 60 && p.second >= 0 && p.second < 60 && p.millisecond >= 0 &&
           p.millisecond < 1000;
}

// Sunday = 0; day 0 (1899-12-30) was a Saturday.
std::size_t dayOfWeek(TDateTime value) {
    const DateTimeParts parts = decodeDateTime(value);
    const std::int64_t day = daysFromCivil(parts.year, static_cast<unsigned>(parts.month),
                                           static_cast<unsigned>(parts.day)) +
                             kDaysFrom1899To1970;
    return static_cast<std::size_t>(((day + 6) % 7 + 7) % 7);
}

std::size_t countRepeats(std::string_view format, std::size_t pos) {
    const char token = static_cast<char>(std::tolower(static_cast<unsigned char>(format[pos])));
    std::size_t count = 1;
    while (pos + count < format.size() &&
           std::tolower(static_cast<unsigned char>(format[pos + count])) == token) {
        ++count;
    }
    return count;
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) {
            return false;
        }
    }
    return true;
}

bool usesTwelveHourClock(std::string_view format) {
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (startsWithIgnoringCase(format.substr(i), "am/pm") ||
            startsWithIgnoringCase(format.substr(i), "a/p")) {
            return true;
        }
    }
    return false;
}

std::string padded(int value, int width) {
    return fmt::format("{:0{}}", value, width);
}

// "am/pm" and "a/p" write the half of the day in the letter case used in the format.
std::string_view amPmText(std::string_view token, bool afternoon) {
    const bool upper = std::isupper(static_cast<unsigned char>(token[0])) != 0;
    if (token.size() == 5) {
        return afternoon ? (upper ? "PM" : "pm") : (upper ? "AM" : "am");
    }
    return afternoon ? (upper ? "P" : "p") : (upper ? "A" : "a");
}

}  // namespace

TDateTime encodeDateTime(const DateTimeParts& parts) {
    if (!isValid(parts)) {
        throw std::invalid_argument(fmt::format(
            "Data ou hora inválida: {:02}/{:02}/{:04} {:02}:{:02}:{:02}.{:03}", parts.day,
            parts.month, parts.year, parts.hour, parts.minute, parts.second, parts.millisecond));
    }
    const auto date =
        static_cast<double>(daysFromCivil(parts.year, static_cast<unsigned>(parts.month),
                                          static_cast<unsigned>(parts.day)) +
                            kDaysFrom1899To1970);
    const double time =
        static_cast<double>(((parts.hour * 60 + parts.minute) * 60 + parts.second) * 1000 +
                            parts.millisecond) /
        static_cast<double>(kMsPerDay);
    // Before day 0 the fraction still counts forward from midnight: -1.25 is 29/12 06:00.
    return date < 0 ? date - time : date + time;
}

DateTimeParts decodeDateTime(TDateTime value) {
    DateTimeParts parts;
    if (!std::isfinite(value) || value < kFirstDay || value > kLastDay) {
        return parts;
    }
    const auto total =
        static_cast<std::int64_t>(std::round(value * static_cast<double>(kMsPerDay)));
    const std::int64_t days = total / kMsPerDay;
    std::int64_t ms = std::abs(total % kMsPerDay);
    civilFromDays(days - kDaysFrom1899To1970, parts);
    parts.millisecond = static_cast<int>(ms % 1000);
    ms /= 1000;
    parts.second = static_cast<int>(ms % 60);
    ms /= 60;
    parts.minute = static_cast<int>(ms % 60);
    parts.hour = static_cast<int>(ms / 60);
    return parts;
}

std::string formatDateTime(std::string_view format, TDateTime value) {
    const DateTimeParts p = decodeDateTime(value);
    const bool twelveHour = usesTwelveHourClock(format);
    std::string out;
    char lastToken = 0;
    std::size_t pos = 0;
    while (pos < format.size()) {
        const char c = format[pos];
        const char token = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const std::size_t count = countRepeats(format, pos);
        std::size_t used = count;
        switch (token) {
            case '"':
            case '\'': {
                const std::size_t close = format.find(c, pos + 1);
                const std::size_t end = close == std::string_view::npos ? format.size() : close;
                out += format.substr(pos + 1, end - pos - 1);
                used = end - pos + 1;
                break;
            }
            case 'c':
                out += dateTimeToStr(value);
                used = 1;
                break;
            case 'y':
                out += count <= 2 ? padded(p.year % 100, 2) : padded(p.year, 4);
                break;
            case 'm':
                if (lastToken == 'h' && count <= 2) {
                    out += padded(p.minute, count == 1 ? 1 : 2);
                } else if (count <= 2) {
                    out += padded(p.month, count == 1 ? 1 : 2);
                } else {
                    const auto month = static_cast<std::size_t>(p.month - 1);
                    out += count == 3 ? kShortMonthNames[month] : kLongMonthNames[month];
                }
                break;
            case 'd':
                if (count <= 2) {
                    out += padded(p.day, count == 1 ? 1 : 2);
                } else if (count <= 4) {
                    const std::size_t day = dayOfWeek(value);
                    out += count == 3 ? kShortDayNames[day] : kLongDayNames[day];
                } else {
                    out += dateToStr(value);
                }
                break;
            case 'h': {
                int hour = p.hour;
                if (twelveHour) {
                    hour = hour % 12 == 0 ? 12 : hour % 12;
                }
                out += padded(hour, count == 1 ? 1 : 2);
                break;
            }
            case 'n':
                out += padded(p.minute, count == 1 ? 1 : 2);
                break;
            case 's':
                out += padded(p.second, count == 1 ? 1 : 2);
                break;
            case 'z':
                out += padded(p.millisecond, count == 1 ? 1 : 3);
                break;
            case 't':
                out += formatDateTime(count == 1 ? "hh:nn" : "hh:nn:ss", value);
                break;
            case 'a': {
                const std::string_view rest = format.substr(pos);
                used = startsWithIgnoringCase(rest, "am/pm") ? 5
                       : startsWithIgnoringCase(rest, "a/p") ? 3
                                                             : 0;
                if (used == 0) {
                    out += c;
                    used = 1;
                } else {
                    out += amPmText(rest.substr(0, used), p.hour >= 12);
                }
                break;
            }
            default:
                out += c;
                used = 1;
                break;
        }
        if (std::string_view("ymdhnsz").find(token) != std::string_view::npos) {
            lastToken = token;
        }
        pos += used;
    }
    return out;
}

std::string dateToStr(TDateTime value) {
    return formatDateTime("dd/mm/yyyy", value);
}

std::string timeToStr(TDateTime value) {
    return formatDateTime("hh:nn:ss", value);
}

std::string dateTimeToStr(TDateTime value) {
    return formatDateTime("dd/mm/yyyy hh:nn:ss", value);
}

TDateTime now() {
    timespec clock{};
    ::clock_gettime(CLOCK_REALTIME, &clock);
    tm local{};
    ::localtime_r(&clock.tv_sec, &local);
    DateTimeParts parts;
    parts.year = local.tm_year + 1900;
    parts.month = local.tm_mon + 1;
    parts.day = local.tm_mday;
    parts.hour = local.tm_hour;
    parts.minute = local.tm_min;
    parts.second = local.tm_sec == 60 ? 59 : local.tm_sec;  // a leap second reads as :59
    parts.millisecond = static_cast<int>(clock.tv_nsec / 1'000'000);
    return encodeDateTime(parts);
}

bool dataValida(std::string_view texto) {
    if (texto.size() != 10 || texto[2] != '/' || texto[5] != '/' ||
        !digitos(texto.substr(0, 2), 2) || !digitos(texto.substr(3, 2), 2) ||
        !digitos(texto.substr(6, 4), 4)) {
        return false;
    }
    const int dia = valorDosDigitos(texto.substr(0, 2));
    const int mes = valorDosDigitos(texto.substr(3, 2));
    const int ano = valorDosDigitos(texto.substr(6, 4));
    if (ano == 0 || mes < 1 || mes > 12 || dia < 1) {
        return false;
    }
    constexpr int kDias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool bissexto = (ano % 4 == 0 && ano % 100 != 0) || ano % 400 == 0;
    return dia <= kDias[mes - 1] + (mes == 2 && bissexto ? 1 : 0);
}

}  // namespace platform
