#pragma once

#include "ui/port/janelas_operacao.h"

namespace ui {

// Operation windows the user closes as soon as they open, for tests of what runs around them.
class JanelasFechadas final : public JanelaMotivo,
                              public JanelaInutilizacao,
                              public JanelaCartaCorrecao,
                              public JanelaConfiguracao,
                              public JanelaRegeracao,
                              public JanelaConsultaProtocolo,
                              public JanelaEnvioLote,
                              public JanelaReimpressaoLote {
  public:
    JanelasOperacao port() { return {*this, *this, *this, *this, *this, *this, *this, *this}; }

    std::optional<std::string> aguardar(std::string_view, std::string_view) override {
        return std::nullopt;
    }
    std::optional<PedidoJanelaInutilizacao> aguardar(const CamposInutilizacao&) override {
        return std::nullopt;
    }
    std::optional<PedidoCarta> aguardar(const TelaCartaCorrecao&) override { return std::nullopt; }
    std::optional<ItemDigitado> painelItem(const TelaCartaCorrecao&,
                                           const std::vector<GrupoCorrecao>&) override {
        return std::nullopt;
    }
    void dica(std::string_view) override {}
    std::optional<CamposConfiguracao> aguardar(const CamposConfiguracao&, std::string_view,
                                               const std::function<std::string()>&,
                                               const RecusaDoCampo&) override {
        return std::nullopt;
    }
    std::optional<PedidoRegeracao> aguardar(const CamposRegeracao&) override {
        return std::nullopt;
    }
    void abrir(std::string_view) override {}
    std::optional<PedidoConsultaProtocolo> aguardar(const CamposConsultaProtocolo&) override {
        return std::nullopt;
    }
    void abrirPortal(std::string_view, std::string_view, std::string_view) override {}
    std::optional<PedidoEnvioLote> aguardar(const FiltrosEnvioLote&) override {
        return std::nullopt;
    }
    std::optional<PedidoReimpressao> aguardar(const FiltrosReimpressao&,
                                              const SaidaDoFiltro&) override {
        return std::nullopt;
    }
};

}  // namespace ui
