#pragma once

#include "ui/console/janela_carta_correcao_console.h"
#include "ui/console/janela_configuracao_console.h"
#include "ui/port/janelas_operacao.h"
#include "ui/qt/janela_inutilizacao_qt.h"
#include "ui/qt/janela_motivo_qt.h"
#include "ui/qt/janelas_faixa_qt.h"
#include "ui/qt/qt_ui.h"

namespace ui::qt {

// Every operation window on the desktop; the ones not drawn yet still read the terminal.
class JanelasOperacaoQt {
  public:
    explicit JanelasOperacaoQt(QtUi& base);
    JanelasOperacao port();

  private:
    JanelaMotivoQt motivo_;
    JanelaInutilizacaoQt inutilizacao_;
    JanelaCartaCorrecaoConsole cartaCorrecao_;
    JanelaConfiguracaoConsole configuracao_;
    JanelaRegeracaoQt regeracao_;
    JanelaConsultaProtocoloQt consultaProtocolo_;
    JanelaEnvioLoteQt envioLote_;
    JanelaReimpressaoLoteQt reimpressaoLote_;
};

}  // namespace ui::qt
