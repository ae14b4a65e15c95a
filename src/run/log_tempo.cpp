// Timing log that shows support staff where a run spent its time.
#include "run/log_tempo.h"

#include <fstream>

#include "platform/ini_file.h"
#include "platform/paths.h"
#include "platform/texto_campo.h"

namespace run {

namespace {

using platform::formatDateTime;
using platform::TDateTime;

constexpr TDateTime kLinhaMinima = 0.0000002;  // 17.28 ms

// The interval in as many digits as its size needs.
std::string intervalo(TDateTime e) {
    const std::string completo = formatDateTime("hh:mm:ss:zzz", e);
    if (e > 0.001) {
        return completo;
    }
    if (e > 0.0000001) {
        return completo.substr(completo.size() - 6);
    }
    if (e > 0.00000004) {
        return completo.substr(completo.size() - 3);
    }
    return completo.substr(completo.size() - 8);
}

// Slow steps are flagged for the eye.
const char* marcador(TDateTime e) {
    if (e > 0.00001) {
        return "<<<<----";
    }
    if (e > 0.0000006) {
        return "<<<----";
    }
    if (e > 0.0000004) {
        return "<<----";
    }
    return "";
}

}  // namespace

LogTempo::LogTempo(const platform::Clock& relogio, std::string primeiroParametro,
                   MostrarResumo mostrarResumo)
    : relogio_(relogio),
      primeiroParametro_(std::move(primeiroParametro)),
      mostrarResumo_(std::move(mostrarResumo)) {}

void LogTempo::ZeraTempoLogGeral(std::string_view titulo) {
    sMsgLogTempoGeral.clear();
    SomaTempos = 0;
    horainicioGeral = relogio_.now();
    horainicioGeralDprIni = horainicioGeral;
    ntempoantGeral = horainicioGeral;
    AdicionaTempoLog(std::string(titulo) + "=");
}

std::string LogTempo::AdicionaTempoLog(std::string_view texto) {
    if (texto.empty() || texto == "*FIM*") {
        return resumo();
    }
    const TDateTime d = relogio_.now() - ntempoantGeral;
    SomaTempos += d;
    if (d > kLinhaMinima || texto.back() == '=') {
        const TDateTime agora = relogio_.now();
        const TDateTime e = agora - ntempoantGeral;
        const std::string linha = "(" + formatDateTime("ss:zzz", agora - horainicioGeral) + " ) " +
                                  formatDateTime("hh:mm:ss:zzz", agora) + " > " + "(" +
                                  intervalo(e) + ") " + " - " + std::string(texto);
        sMsgLogTempoGeral += "\r" + linha + marcador(e);
        gravarArquivoTempo(linha);
    }
    ntempoantGeral = relogio_.now();
    return {};
}

std::string LogTempo::resumo() {
    const TDateTime agora = relogio_.now();
    const TDateTime d = agora - ntempoantGeral;
    SomaTempos += d;
    sMsgLogTempoGeral += "\r\r(" + formatDateTime("ss:zzz", agora - horainicioGeral) + " ) " +
                         formatDateTime("hh:mm:ss:zzz", d) + " > " + "(" +
                         formatDateTime("hh:mm:ss:zzz", d) + ") " + " - " + " Final ----->>>";

    const std::string cauda =
        (agora - horainicioGeral) != SomaTempos
            ? "\r\r Soma dos Tempos:" + formatDateTime("hh:mm:ss:zzz", SomaTempos)
            : std::string();
    std::string resultado = sMsgLogTempoGeral + "\r";
    if (horainicioGeral != horainicioGeralDprIni) {
        resultado += "\r" + formatDateTime("ss:zzz", horainicioGeral - horainicioGeralDprIni) +
                     " - Carregar o Executavel";
        resultado += "\r" + formatDateTime("ss:zzz", agora - horainicioGeralDprIni) +
                     " - Execução das Rotinas de Inicialização";
    }
    if (primeiroParametro_ != "31") {
        TempoTotal = agora - horainicioGeral;
    }
    const std::string total = "\r" + formatDateTime("ss:zzz", TempoTotal) +
                              " - Tempo Total Execução em segundos " + cauda;
    resultado += total;
    gravarArquivoTempo(total);
    if (vgbExibeLog && mostrarResumo_) {
        mostrarResumo_(resultado);
    }
    sMsgLogTempoGeral.clear();
    return resultado;
}

// Only a first parameter of exactly "1" asks for the file; the normal command line never does.
// Without its folder there is no place for it: never the root of the file system.
void LogTempo::gravarArquivoTempo(std::string_view texto) const {
    if (primeiroParametro_ != "1" || platform::trim(ParametroEmpresa).empty()) {
        return;
    }
    try {
        const std::string pasta = platform::normalizePath(ParametroEmpresa + "/logTempo/");
        platform::createFolders(pasta);
        std::ofstream arquivo(platform::resolvePath(pasta + ParametroNota + ".txt"),
                              std::ios::app | std::ios::binary);
        arquivo << texto << "\r\n";
    } catch (...) {
        // The timing file is a convenience: nothing of the run depends on it.
    }
}

bool exibeLogTempo(std::string_view caminhoQvTalp) {
    return platform::IniFile(caminhoQvTalp).readString("GERAL", "LOGTEMPO", "N") == "S";
}

}  // namespace run
