/*
 * Declares four desktop windows that implement the port's window interfaces. In each, aguardar
 * takes the values or filters to offer and gives back an optional request, so a caller has to
 * handle the case of no request. Each object is the sole owner of its dialog, held in a unique_ptr
 * that starts null, and so cannot be copied.
 */
#pragma once

#include <QButtonGroup>
#include <QLabel>
#include <memory>

#include "ui/port/janela_consulta_protocolo.h"
#include "ui/port/janela_envio_lote.h"
#include "ui/port/janela_regeracao.h"
#include "ui/port/janela_reimpressao_lote.h"
#include "ui/qt/dialogo_caixas_qt.h"
#include "ui/qt/navegador_desktop.h"

namespace ui::qt {

// "Regerar Arquivo de Envio" (operation 14).
class JanelaRegeracaoQt final : public JanelaRegeracao {
  public:
    std::optional<PedidoRegeracao> aguardar(const CamposRegeracao& campos) override;
    DialogoCaixasQt& dialogo();

  private:
    std::unique_ptr<DialogoCaixasQt> dialogo_;
};

// "Consulta Protocolo" (operation 15): the portal opens in the desktop's browser.
class JanelaConsultaProtocoloQt final : public JanelaConsultaProtocolo {
  public:
    // The opener is a parameter so that a caller can put another function in place of xdg-open. It
    // reports false when the browser could not be started.
    explicit JanelaConsultaProtocoloQt(AbrirNavegador navegador = abrirComXdgOpen);
    void abrir(std::string_view pastaXML) override;
    std::optional<PedidoConsultaProtocolo> aguardar(const CamposConsultaProtocolo& campos) override;
    void abrirPortal(std::string_view endereco, std::string_view chave,
                     std::string_view pastaXML) override;
    DialogoCaixasQt& dialogo();

  private:
    std::unique_ptr<DialogoCaixasQt> dialogo_;
    // Plain pointers that start null: unlike dialogo_, they do not delete the labels they point
    // to.
    QLabel* aviso_ = nullptr;
    QLabel* chave_ = nullptr;
    AbrirNavegador navegador_;
};

// "Enviar CT-e em Lote" (operation 18).
class JanelaEnvioLoteQt final : public JanelaEnvioLote {
  public:
    std::optional<PedidoEnvioLote> aguardar(const FiltrosEnvioLote& filtros) override;
    DialogoCaixasQt& dialogo();

  private:
    std::unique_ptr<DialogoCaixasQt> dialogo_;
    QButtonGroup* imprimir_ = nullptr;
};

// "Reimpressão em Lote" (operation 19).
class JanelaReimpressaoLoteQt final : public JanelaReimpressaoLote {
  public:
    std::optional<PedidoReimpressao> aguardar(const FiltrosReimpressao& filtros,
                                              const SaidaDoFiltro& aoSair) override;
    DialogoCaixasQt& dialogo();

  private:
    std::unique_ptr<DialogoCaixasQt> dialogo_;
};

}  // namespace ui::qt
