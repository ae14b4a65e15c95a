/*
 * Owns one console window for each operation and offers them together through `port()`. The
 * constructor hands the same two streams to all of them, so their prompts and answers share one
 * terminal, and lines are consumed in the order the windows are run.
 */
#pragma once

#include <iosfwd>

#include "ui/console/janela_carta_correcao_console.h"
#include "ui/console/janela_configuracao_console.h"
#include "ui/console/janela_inutilizacao_console.h"
#include "ui/console/janela_motivo_console.h"
#include "ui/console/janelas_faixa_console.h"
#include "ui/port/janelas_operacao.h"

namespace ui {

// Every operation window on one terminal.
class JanelasOperacaoConsole {
  public:
    JanelasOperacaoConsole(std::istream& entrada, std::ostream& saida);
    JanelasOperacao port();

  private:
    JanelaMotivoConsole motivo_;
    JanelaInutilizacaoConsole inutilizacao_;
    JanelaCartaCorrecaoConsole cartaCorrecao_;
    JanelaConfiguracaoConsole configuracao_;
    JanelaRegeracaoConsole regeracao_;
    JanelaConsultaProtocoloConsole consultaProtocolo_;
    JanelaEnvioLoteConsole envioLote_;
    JanelaReimpressaoLoteConsole reimpressaoLote_;
};

}  // namespace ui
