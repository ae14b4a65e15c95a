#pragma once

#include <optional>

#include "ui/port/janela_configuracao.h"

namespace testing_support {

// The configuration dialog as it opens on a configured company: serial 0A1B2C, proxy
// proxy.local:3128 for "joão" with password "segredo", 2 copies, authorisation data shown.
inline ui::CamposConfiguracao camposDoArquivo() {
    return ui::CamposConfiguracao{.Certificado = "0A1B2C",
                                  .ProxyHost = "proxy.local",
                                  .ProxyPorta = "3128",
                                  .ProxyUsuario = "jo\xc3\xa3o",
                                  .ProxySenha = "segredo",
                                  .DacteLote = std::nullopt,
                                  .TipoDACTe = 0,
                                  .NumCopias = "2",
                                  .ExibirInformacoesAutorizacao = true};
}

}  // namespace testing_support
