/*
 * Owns one desktop window per operation as a plain member and hands them out together through
 * port(). The windows live exactly as long as this object. port() lists them in the order they are
 * declared here.
 */
#pragma once

#include "ui/port/janelas_operacao.h"
#include "ui/qt/janela_carta_correcao_qt.h"
#include "ui/qt/janela_configuracao_qt.h"
#include "ui/qt/janela_inutilizacao_qt.h"
#include "ui/qt/janela_motivo_qt.h"
#include "ui/qt/janelas_faixa_qt.h"

namespace ui::qt {

// Every operation window on the desktop.
class JanelasOperacaoQt {
  public:
    JanelasOperacao port();

  private:
    JanelaMotivoQt motivo_;
    JanelaInutilizacaoQt inutilizacao_;
    JanelaCartaCorrecaoQt cartaCorrecao_;
    JanelaConfiguracaoQt configuracao_;
    JanelaRegeracaoQt regeracao_;
    JanelaConsultaProtocoloQt consultaProtocolo_;
    JanelaEnvioLoteQt envioLote_;
    JanelaReimpressaoLoteQt reimpressaoLote_;
};

}  // namespace ui::qt
