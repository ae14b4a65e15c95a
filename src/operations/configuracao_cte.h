#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/configuration.h"
#include "app/execution.h"

namespace operations {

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

// Why the box does not take the value, in Portuguese; nothing when it does.
std::optional<std::string> recusaDoCampo(CampoConfiguracao campo, std::string_view valor);

// The first value the dialog would not take, naming the box; nothing when all are fine.
std::optional<std::string> recusaDosCampos(const CamposConfiguracao& campos);

// The dialog as it opens: the settings this run read, portrait chosen.
CamposConfiguracao camposIniciais(const app::Configuracao& configuracao);

// Writes the dialog's values into VeroviRI.ini, in the dialog's order, keeping every other
// line of the file. A value the dialog would not take throws std::invalid_argument before
// anything is written; a failed write puts the file back as it was and rethrows.
void gravarConfiguracao(const std::string& caminhoVeroviRI, const CamposConfiguracao& campos);

// The dialog's window: shows the fields and returns them when the user saves; nothing when
// the user closes it. `escolherCertificado` runs the certificate selection (empty when
// cancelled).
class JanelaConfiguracao {
  public:
    virtual ~JanelaConfiguracao() = default;
    virtual std::optional<CamposConfiguracao> aguardar(
        const CamposConfiguracao& campos, std::string_view versao,
        const std::function<std::string()>& escolherCertificado) = 0;
};

// Operation 4: the dialog, then the end of the run whatever the user did. A value refused on
// saving is told and the dialog opens again with what the user typed.
[[noreturn]] void operacaoConfiguracao(app::Execucao& execucao, JanelaConfiguracao& janela,
                                       const app::SelecaoCertificado& escolherCertificado);

}  // namespace operations
