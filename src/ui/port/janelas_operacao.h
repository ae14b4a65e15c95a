#pragma once

#include "ui/port/janela_carta_correcao.h"
#include "ui/port/janela_configuracao.h"
#include "ui/port/janela_consulta_protocolo.h"
#include "ui/port/janela_envio_lote.h"
#include "ui/port/janela_inutilizacao.h"
#include "ui/port/janela_motivo.h"
#include "ui/port/janela_regeracao.h"
#include "ui/port/janela_reimpressao_lote.h"

namespace ui {

// The windows an operation may open, whatever puts them on the screen.
struct JanelasOperacao {
    JanelaMotivo& motivo;
    JanelaInutilizacao& inutilizacao;
    JanelaCartaCorrecao& cartaCorrecao;
    JanelaConfiguracao& configuracao;
    JanelaRegeracao& regeracao;
    JanelaConsultaProtocolo& consultaProtocolo;
    JanelaEnvioLote& envioLote;
    JanelaReimpressaoLote& reimpressaoLote;
};

}  // namespace ui
