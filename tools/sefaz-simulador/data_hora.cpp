// Date-times with their UTC offset, written and read as the authorities do.
#include "data_hora.h"

#include <fmt/format.h>

#include <charconv>

namespace simulador {

namespace {

// All the characters of the field must be consumed: "1:" read as two digits gives nothing instead
// of 1.
std::optional<int> numero(std::string_view texto, std::size_t inicio, std::size_t tamanho) {
    if (inicio + tamanho > texto.size())
        return std::nullopt;
    int valor = 0;
    const char* primeiro = texto.data() + inicio;
    auto [fim, erro] = std::from_chars(primeiro, primeiro + tamanho, valor);
    if (erro != std::errc() || fim != primeiro + tamanho)
        return std::nullopt;
    return valor;
}

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
long long diasDesdeEpoca(int ano, int mes, int dia) {
    // Years are counted from March, so that a leap day falls at the end of the year; January and
    // February belong to the year before.
    ano -= mes <= 2;
    // Rounds down for negative years too, which keeps the year of the era between 0 and 399.
    const long long era = (ano >= 0 ? ano : ano - 399) / 400;
    const long long anoDaEra = ano - era * 400;
    const long long diaDoAno = (153 * (mes + (mes > 2 ? -3 : 9)) + 2) / 5 + dia - 1;
    const long long diaDaEra = anoDaEra * 365 + anoDaEra / 4 - anoDaEra / 100 + diaDoAno;
    // 1970-01-01 becomes year 1969: era 4, year 369 of it, day 306. That is 4 * 146097 + 135080 -
    // 719468 = 0.
    return era * 146097 + diaDaEra - 719468;
}

}  // namespace

std::string DataHoraLocal(std::time_t instante) {
    std::tm local{};
    // Uses the time zone of the process; the reentrant call fills a local structure instead of a
    // shared one.
    localtime_r(&instante, &local);
    long offset = local.tm_gmtoff / 60;
    const char sinal = offset < 0 ? '-' : '+';
    // The sign is set apart before dividing, so hours and minutes are both positive: -210 minutes
    // is written "-03:30".
    offset = offset < 0 ? -offset : offset;
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}{}{:02}:{:02}", local.tm_year + 1900,
                       local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                       sinal, offset / 60, offset % 60);
}

std::optional<std::time_t> LerDataHora(std::string_view t) {
    // The length is tested first, which keeps the indexing in range. The form is fixed, so a "Z"
    // suffix or fractions of a second are refused.
    if (t.size() != 25 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' ||
        t[16] != ':' || (t[19] != '-' && t[19] != '+') || t[22] != ':')
        return std::nullopt;
    const auto ano = numero(t, 0, 4), mes = numero(t, 5, 2), dia = numero(t, 8, 2);
    const auto hora = numero(t, 11, 2), minuto = numero(t, 14, 2), segundo = numero(t, 17, 2);
    const auto horasUtc = numero(t, 20, 2), minutosUtc = numero(t, 23, 2);
    if (!ano || !mes || !dia || !hora || !minuto || !segundo || !horasUtc || !minutosUtc ||
        *mes < 1 || *mes > 12 || *dia < 1 || *dia > 31 || *hora > 23 || *minuto > 59 ||
        *segundo > 59)
        return std::nullopt;
    // The offset is subtracted to reach UTC: midnight at "-03:00" has an offset of -10800 seconds
    // and so becomes 03:00 UTC.
    const long long deslocamento = (*horasUtc * 60LL + *minutosUtc) * 60 * (t[19] == '-' ? -1 : 1);
    const long long segundos =
        diasDesdeEpoca(*ano, *mes, *dia) * 86400 + *hora * 3600LL + *minuto * 60LL + *segundo;
    return static_cast<std::time_t>(segundos - deslocamento);
}

}  // namespace simulador
