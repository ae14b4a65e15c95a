// Builds the console form of every operation window over the same terminal.
#include "ui/console/janelas_operacao_console.h"

namespace ui {

JanelasOperacaoConsole::JanelasOperacaoConsole(std::istream& entrada, std::ostream& saida)
    : motivo_(entrada, saida),
      inutilizacao_(entrada, saida),
      cartaCorrecao_(entrada, saida),
      configuracao_(entrada, saida, silenciarTerminal),
      regeracao_(entrada, saida),
      consultaProtocolo_(entrada, saida),
      envioLote_(entrada, saida),
      reimpressaoLote_(entrada, saida) {}

JanelasOperacao JanelasOperacaoConsole::port() {
    return {motivo_,    inutilizacao_,      cartaCorrecao_, configuracao_,
            regeracao_, consultaProtocolo_, envioLote_,     reimpressaoLote_};
}

}  // namespace ui
