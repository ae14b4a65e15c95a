// The UTC offset written with document date-times: system, emitter's state or manual.
#include "cte/xml/fuso_horario.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include "cte/xml/dfe_exception.h"
#include "cte/xml/state_codes.h"

namespace cte::xml {

namespace {

constexpr std::string_view kExemplo = ". Ex: -03:00";

std::mutex& travaConfiguracao() {
    static std::mutex trava;
    return trava;
}

TimeZoneConf& configuracaoDoProcesso() {
    static TimeZoneConf configuracao;
    return configuracao;
}

[[noreturn]] void recusar(std::string_view motivo) {
    throw DFeException(fmt::format("{}{}", motivo, kExemplo));
}

bool digito(char c) {
    return c >= '0' && c <= '9';
}

std::string formatarFuso(long segundos) {
    const char sinal = segundos < 0 ? '-' : '+';
    const long minutos = std::labs(segundos) / 60;
    return fmt::format("{}{:02}:{:02}", sinal, minutos / 60, minutos % 60);
}

long dia(platform::TDateTime data) {
    return static_cast<long>(std::floor(data));
}

// 0 for Sunday; day 0 (30 December 1899) was a Saturday.
long diaDaSemana(long diaSerial) {
    return ((diaSerial - 1) % 7 + 7) % 7;
}

long domingoDoMes(int ano, int mes, int ordem) {
    const long primeiro = dia(platform::encodeDateTime({ano, mes, 1}));
    const long primeiroDomingo = primeiro + (7 - diaDaSemana(primeiro)) % 7;
    return primeiroDomingo + 7L * (ordem - 1);
}

long inicioDoVerao(int ano) {
    return ano < 2018 ? domingoDoMes(ano, 10, 3) : domingoDoMes(ano, 11, 1);
}

long fimDoVerao(int ano) {
    const long terceiroDomingo = domingoDoMes(ano, 2, 3);
    return terceiroDomingo == dia(DomingoDeCarnaval(ano)) ? terceiroDomingo + 7 : terceiroDomingo;
}

int fusoPadraoEmHoras(std::string_view uf) {
    if (uf == "AM" || uf == "RR" || uf == "RO" || uf == "MT" || uf == "MS") {
        return -4;
    }
    return uf == "AC" ? -5 : -3;
}

bool adotaHorarioDeVerao(std::string_view uf) {
    for (const std::string_view estado :
         {"MT", "MS", "GO", "MG", "ES", "RJ", "SP", "PR", "SC", "RS", "DF"}) {
        if (uf == estado) {
            return true;
        }
    }
    return false;
}

long segundosDoEstado(platform::TDateTime data, int codigoUF) {
    std::string uf = CodigoParaUF(codigoUF);
    if (uf.empty()) {
        uf = "DF";
    }
    int horas = fusoPadraoEmHoras(uf);
    if (adotaHorarioDeVerao(uf) && HorarioDeVerao(data)) {
        ++horas;
    }
    return horas * 3600L;
}

long segundosDoSistema(platform::TDateTime data) {
    const platform::DateTimeParts partes = platform::decodeDateTime(data);
    std::tm local{};
    local.tm_year = partes.year - 1900;
    local.tm_mon = partes.month - 1;
    local.tm_mday = partes.day;
    local.tm_hour = partes.hour;
    local.tm_min = partes.minute;
    local.tm_sec = partes.second;
    local.tm_isdst = -1;
    std::time_t instante = std::mktime(&local);
    std::tm resolvido{};
    if (instante == static_cast<std::time_t>(-1) || localtime_r(&instante, &resolvido) == nullptr) {
        // A moment the C library cannot place: the offset of now.
        instante = std::time(nullptr);
        localtime_r(&instante, &resolvido);
    }
    return resolvido.tm_gmtoff;
}

// "-03:00" as seconds; the form was checked when the setting was made.
long segundosDoTexto(std::string_view fuso) {
    const long horas = (fuso[1] - '0') * 10 + (fuso[2] - '0');
    const long minutos = (fuso[4] - '0') * 10 + (fuso[5] - '0');
    const long total = horas * 3600 + minutos * 60;
    return fuso[0] == '-' ? -total : total;
}

}  // namespace

void TimeZoneConf::setModo(ModoDeteccao modo) {
    if (modo != ModoDeteccao::tzManual) {
        timeZoneStr_.clear();
    }
    modo_ = modo;
}

void TimeZoneConf::setTimeZoneStr(std::string_view fuso) {
    if (!fuso.empty()) {
        if (fuso.size() != 6) {
            recusar("Tamanho de TimeZone deve ser 6");
        }
        if (fuso[0] != '+' && fuso[0] != '-') {
            recusar("Primeiro caractere deve ser \"+,-\"");
        }
        if (fuso[3] != ':') {
            recusar("Quarto caractere deve ser \":\"");
        }
        const int hora = (fuso[1] - '0') * 10 + (fuso[2] - '0');
        if (!digito(fuso[1]) || !digito(fuso[2]) || hora > (fuso[0] == '-' ? 11 : 14)) {
            recusar("Hora deve estar entre -11 a +14");
        }
        const int minuto = (fuso[4] - '0') * 10 + (fuso[5] - '0');
        if (!digito(fuso[4]) || !digito(fuso[5]) || minuto > 59) {
            recusar("Minuto deve estar entre 0 a 59");
        }
    }
    timeZoneStr_ = std::string(fuso);
}

TimeZoneConf ConfiguracaoFusoHorario() {
    const std::lock_guard trava(travaConfiguracao());
    return configuracaoDoProcesso();
}

void DefinirConfiguracaoFusoHorario(const TimeZoneConf& configuracao) {
    const std::lock_guard trava(travaConfiguracao());
    configuracaoDoProcesso() = configuracao;
}

std::string FusoHorarioDoSistema(platform::TDateTime data) {
    return formatarFuso(segundosDoSistema(data));
}

platform::TDateTime HoraDoDocumento(platform::TDateTime horaDoServidor, int codigoUF,
                                    const TimeZoneConf& configuracao) {
    const auto dias = [](long segundos) { return static_cast<double>(segundos) / 86400.0; };
    const platform::TDateTime utc = horaDoServidor - dias(segundosDoSistema(horaDoServidor));
    switch (configuracao.Modo()) {
        case ModoDeteccao::tzPCN: {
            // The standard offset first, so that the summer-time test sees the state's own day.
            const platform::TDateTime padrao = utc + dias(segundosDoEstado(utc, codigoUF));
            return utc + dias(segundosDoEstado(padrao, codigoUF));
        }
        case ModoDeteccao::tzManual:
            if (!configuracao.TimeZoneStr().empty()) {
                return utc + dias(segundosDoTexto(configuracao.TimeZoneStr()));
            }
            break;
        case ModoDeteccao::tzSistema:
            break;
    }
    return horaDoServidor;
}

std::string FusoHorario(platform::TDateTime data, int codigoUF, const TimeZoneConf& configuracao) {
    switch (configuracao.Modo()) {
        case ModoDeteccao::tzPCN:
            return formatarFuso(segundosDoEstado(data, codigoUF));
        case ModoDeteccao::tzManual:
            if (!configuracao.TimeZoneStr().empty()) {
                return configuracao.TimeZoneStr();
            }
            break;
        case ModoDeteccao::tzSistema:
            break;
    }
    return FusoHorarioDoSistema(data);
}

std::string DataHoraComFuso(platform::TDateTime data, int codigoUF,
                            const TimeZoneConf& configuracao) {
    return platform::formatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", data) +
           FusoHorario(data, codigoUF, configuracao);
}

bool HorarioDeVerao(platform::TDateTime data) {
    constexpr int kUltimoVerao = 2018;  // ended on 17 February 2019
    const platform::DateTimeParts partes = platform::decodeDateTime(data);
    const int anoDoInicio = partes.month < 10 ? partes.year - 1 : partes.year;
    if (anoDoInicio > kUltimoVerao) {
        return false;
    }
    const long hoje = dia(data);
    return hoje >= inicioDoVerao(anoDoInicio) && hoje < fimDoVerao(anoDoInicio + 1);
}

platform::TDateTime DomingoDePascoa(int ano) {
    const int a = ano % 19;
    const int b = ano % 4;
    const int c = ano % 7;
    const int k = ano / 100;
    const int p = (13 + 8 * k) / 25;
    const int q = k / 4;
    const int m = (15 - p + k - q) % 30;
    const int n = (4 + k - q) % 7;
    const int d = (19 * a + m) % 30;
    const int e = (2 * b + 4 * c + 6 * d + n) % 7;
    if (d == 29 && e == 6) {
        return platform::encodeDateTime({ano, 4, 19});
    }
    if (d == 28 && e == 6 && (11 * m + 11) % 30 < 19) {
        return platform::encodeDateTime({ano, 4, 18});
    }
    return platform::encodeDateTime({ano, 3, 22}) + d + e;
}

platform::TDateTime DomingoDeCarnaval(int ano) {
    return DomingoDePascoa(ano) - 49;
}

}  // namespace cte::xml
