// What one run carries from start-up to the end of its operation.
#include "run/execucao.h"

#include <utility>

namespace run {

Execucao::Execucao(ContextoExecucao contexto_, Configuracao configuracao_, ui::UserInterface ui_,
                   LogTempo logTempo_, LogEventos logEventos_)
    : contexto(std::move(contexto_)),
      configuracao(std::move(configuracao_)),
      ui(ui_),
      logTempo(std::move(logTempo_)),
      logEventos(std::move(logEventos_)) {}

void Execucao::guardarMensagemResultado(std::string_view titulo, std::string_view texto) {
    ui.espera.fechar();
    contexto.UltimaMensagem = std::string(titulo) + "\r\n" + std::string(texto) + "\r\n" + "\r\n";
}

}  // namespace run
