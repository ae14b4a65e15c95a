#pragma once

#include <string>
#include <string_view>

#include "platform/date_time.h"

namespace run {

// The company's event log "CTe/LogCTe/LogCTe.txt": three lines per entry, written only when
// VeroviRI.ini asks for it (gravarLogCTe "S", any case).
class LogEventos {
  public:
    // Until the configuration is read the log is off.
    explicit LogEventos(const platform::Clock& relogio) : relogio_(&relogio) {}
    LogEventos(std::string caminhoEmpresa, std::string_view gravarLogCTe,
               const platform::Clock& relogio);

    // Appends " Data: <dd/mm/yyyy hh:nn:ss>", " Evento: <texto>" and " ". The entry goes to
    // the end of the file in one write, so two programs logging at once keep both entries.
    // Throws std::runtime_error naming the file when it cannot be written.
    void GravaLogCTe(std::string_view texto) const;

    const platform::Clock* relogio() const { return relogio_; }

  private:
    std::string caminhoEmpresa_;
    bool ativo_ = false;
    const platform::Clock* relogio_;
};

}  // namespace run
