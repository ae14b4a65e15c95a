#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/date_time.h"

namespace run {

// The in-memory timing log support staff use to see where a run spent its time: one line per
// step with elapsed times, and a summary with the total at the end.
class LogTempo {
  public:
    using MostrarResumo = std::function<void(const std::string&)>;

    // `primeiroParametro` is the first command-line parameter: "1" also appends the lines to
    // the timing file and "31" keeps the total from being stored.
    LogTempo(const platform::Clock& relogio, std::string primeiroParametro,
             MostrarResumo mostrarResumo);

    // Restarts the log with a title line.
    void ZeraTempoLogGeral(std::string_view titulo);
    // Adds a line; an empty text or "*FIM*" produces the summary instead, returned as well.
    std::string AdicionaTempoLog(std::string_view texto);

    bool vgbExibeLog = false;
    std::string sMsgLogTempoGeral;
    platform::TDateTime horainicioGeral = 0;
    platform::TDateTime horainicioGeralDprIni = 0;
    platform::TDateTime ntempoantGeral = 0;
    platform::TDateTime SomaTempos = 0;
    platform::TDateTime TempoTotal = 0;
    std::string ParametroEmpresa;
    std::string ParametroNota;

  private:
    std::string resumo();
    void gravarArquivoTempo(std::string_view texto) const;

    const platform::Clock& relogio_;
    std::string primeiroParametro_;
    MostrarResumo mostrarResumo_;
};

// The timing switch: QvTalp.ini [GERAL] LOGTEMPO is exactly "S".
bool exibeLogTempo(std::string_view caminhoQvTalp);

}  // namespace run
