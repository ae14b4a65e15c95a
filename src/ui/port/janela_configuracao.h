#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ui {

// What the configuration dialog shows and edits, one member per control.
struct CamposConfiguracao {
    std::string Certificado;  // serial number of the company certificate
    std::string ProxyHost;
    std::string ProxyPorta;
    std::string ProxyUsuario;
    std::string ProxySenha;
    std::optional<int> DacteLote;  // 0 separately, 1 in sequence; chosen by nobody at start
    int TipoDACTe = 0;             // 0 portrait, 1 landscape
    std::string NumCopias;
    bool ExibirInformacoesAutorizacao = false;
};

// The boxes whose typed value is checked before it is taken.
enum class CampoConfiguracao {
    Certificado,
    ProxyHost,
    ProxyPorta,
    ProxyUsuario,
    ProxySenha,
    NumCopias
};

// Why the box does not take the value; nothing when it does.
using RecusaDoCampo =
    std::function<std::optional<std::string>(CampoConfiguracao campo, std::string_view valor)>;

// The dialog's window: shows the fields and returns them when the user saves; nothing when
// the user closes it. `escolherCertificado` runs the certificate selection (empty when
// cancelled); `recusa` checks a box's value as it is typed.
class JanelaConfiguracao {
  public:
    virtual ~JanelaConfiguracao() = default;
    virtual std::optional<CamposConfiguracao> aguardar(
        const CamposConfiguracao& campos, std::string_view versao,
        const std::function<std::string()>& escolherCertificado, const RecusaDoCampo& recusa) = 0;
};

}  // namespace ui
