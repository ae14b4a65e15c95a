#pragma once

#include <optional>
#include <string>

#include "ui/port/pedido_janela.h"

namespace ui {

// The boxes of the window "Inutilizar Numeração de CT-e".
struct CamposInutilizacao {
    std::string CodigoCTeIni;
    std::string SerieIni;
    std::string CodigoCTeFim;
    std::string SerieFim;
    std::string Justificativa;
    friend bool operator==(const CamposInutilizacao&, const CamposInutilizacao&) = default;
};

enum class AcaoInutilizacao { Confirmar, PesquisarInicial, PesquisarFinal };

using PedidoJanelaInutilizacao = PedidoJanela<AcaoInutilizacao, CamposInutilizacao>;

// The voiding window as the user fills it in, whatever shows it.
class JanelaInutilizacao {
  public:
    virtual ~JanelaInutilizacao() = default;
    // Shows the boxes as they are and returns what the user asked for, with the boxes as the
    // user left them; nothing when the window was closed.
    virtual std::optional<PedidoJanelaInutilizacao> aguardar(const CamposInutilizacao& campos) = 0;
};

}  // namespace ui
