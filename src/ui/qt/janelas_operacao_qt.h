#pragma once

#include "ui/console/janela_carta_correcao_console.h"
#include "ui/port/janelas_operacao.h"
#include "ui/qt/janela_configuracao_qt.h"
#include "ui/qt/janela_inutilizacao_qt.h"
#include "ui/qt/janela_motivo_qt.h"
#include "ui/qt/janelas_faixa_qt.h"

namespace ui::qt {

// Every operation window on the desktop; the correction letter still reads the terminal.
class JanelasOperacaoQt {
  public:
    JanelasOperacaoQt();
    JanelasOperacao port();

  private:
    JanelaMotivoQt motivo_;
    JanelaInutilizacaoQt inutilizacao_;
    JanelaCartaCorrecaoConsole cartaCorrecao_;
    JanelaConfiguracaoQt configuracao_;
    JanelaRegeracaoQt regeracao_;
    JanelaConsultaProtocoloQt consultaProtocolo_;
    JanelaEnvioLoteQt envioLote_;
    JanelaReimpressaoLoteQt reimpressaoLote_;
};

}  // namespace ui::qt
