// The configuration dialog on a terminal, the proxy password typed without echo.
#include "ui/console/janela_configuracao_console.h"

#include <termios.h>
#include <unistd.h>

#include <istream>
#include <ostream>
#include <string>

#include "platform/texto_campo.h"
#include "ui/console/janela_console.h"

namespace ui {

namespace {

// Walks through the configuration controls one prompt at a time and returns the edited copy, or
// nothing when the user closes or the input ends. The text boxes share one loop driven by a table
// of these entries, whose member pointer says which field to change; the two layout choices, the
// copies and the S/N option follow with their own prompts. Values typed into the text boxes and
// the copies pass through recusaDoCampo before being stored. Input comes through lerLinha, which
// switches the echo off around the password.
struct CaixaTexto {
    const char* rotulo;
    CampoConfiguracao campo;
    std::string CamposConfiguracao::*valor;
};

}  // namespace

void silenciarTerminal(bool silenciar) {
    termios modo{};
    // When the input is redirected or its settings can't be read, nothing is changed.
    if (::isatty(STDIN_FILENO) != 1 || ::tcgetattr(STDIN_FILENO, &modo) != 0) {
        return;
    }
    // Only the echo bit changes in the mode just read, so the terminal's other settings stay as
    // they were.
    if (silenciar) {
        modo.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    } else {
        modo.c_lflag |= ECHO;
    }
    ::tcsetattr(STDIN_FILENO, TCSANOW, &modo);
}

JanelaConfiguracaoConsole::JanelaConfiguracaoConsole(std::istream& entrada, std::ostream& saida,
                                                     SemEco semEco)
    : entrada_(entrada), saida_(saida), semEco_(std::move(semEco)) {}

std::optional<std::string> JanelaConfiguracaoConsole::lerLinha(bool segredo) {
    if (segredo && semEco_) {
        semEco_(true);
    }
    std::string linha;
    const bool lida = static_cast<bool>(std::getline(entrada_, linha));
    // The echo comes back before the result of the read is looked at, so the end of the input does
    // not leave the terminal silent. The line feed replaces the user's Enter, which was not
    // echoed.
    if (segredo && semEco_) {
        semEco_(false);
        saida_ << "\n";
    }
    if (!lida) {
        saida_ << "\n";
        return std::nullopt;
    }
    return std::string(platform::trim(linha));
}

std::optional<CamposConfiguracao> JanelaConfiguracaoConsole::aguardar(
    const CamposConfiguracao& campos, std::string_view versao,
    const std::function<std::string()>& escolherCertificado, const RecusaDoCampo& recusaDoCampo) {
    // All edits go to this copy, so closing halfway leaves the caller's values untouched.
    CamposConfiguracao janela = campos;
    saida_ << "\n=== Configuração Conhecimento Transporte Eletrônico === " << versao << "\n";

    const CaixaTexto caixas[] = {
        {"Certificado Digital (... escolhe):", CampoConfiguracao::Certificado,
         &CamposConfiguracao::Certificado},
        {"Proxy - Host:", CampoConfiguracao::ProxyHost, &CamposConfiguracao::ProxyHost},
        {"Proxy - Porta:", CampoConfiguracao::ProxyPorta, &CamposConfiguracao::ProxyPorta},
        {"Proxy - Usuário:", CampoConfiguracao::ProxyUsuario, &CamposConfiguracao::ProxyUsuario},
        {"Proxy - Senha:", CampoConfiguracao::ProxySenha, &CamposConfiguracao::ProxySenha},
    };
    for (const CaixaTexto& caixa : caixas) {
        std::string& valor = janela.*caixa.valor;
        const bool segredo = caixa.campo == CampoConfiguracao::ProxySenha;
        // A stored password shows as four asterisks whatever its length, and an empty one as empty
        // brackets.
        saida_ << caixa.rotulo << " ["
               << (segredo ? std::string(valor.empty() ? "" : "****") : valor) << "] "
               << std::flush;
        const std::optional<std::string> linha = lerLinha(segredo);
        if (!linha) {
            return std::nullopt;
        }
        if (linha->empty()) {
            continue;
        }
        if (caixa.campo == CampoConfiguracao::Certificado && *linha == "...") {
            if (escolherCertificado) {
                // An empty serial means nothing was chosen, so the current certificate stays. A
                // chosen serial is stored without going through recusaDoCampo.
                if (const std::string serie = escolherCertificado(); !serie.empty()) {
                    valor = serie;
                }
            }
            continue;
        }
        // "-" is turned into an empty text before the check, so emptying a box can be refused too.
        const std::string novo = *linha == "-" ? std::string() : *linha;
        if (const auto recusa = recusaDoCampo(caixa.campo, novo)) {
            saida_ << *recusa << "\n";
        } else {
            valor = novo;
        }
    }

    // Returns false only when the input ends. The stored value is one less than the number shown:
    // "2" stores 1, and any other text keeps the current value.
    const auto escolha = [this](const char* rotulo, std::optional<int>& valor) -> bool {
        saida_ << rotulo << " [" << (valor ? std::to_string(*valor + 1) : std::string()) << "] "
               << std::flush;
        const std::optional<std::string> linha = lerLinha(false);
        if (!linha) {
            return false;
        }
        if (*linha == "1" || *linha == "2") {
            valor = *linha == "1" ? 0 : 1;
        }
        return true;
    };
    // `escolha` needs an optional because DacteLote may be unset, which shows as empty brackets;
    // it never clears a value, so `tipo` can be read back afterwards.
    std::optional<int> tipo = janela.TipoDACTe;
    if (!escolha("DACTE - Imprimir DACTE de CT-e em Lote (1 Separadamente, 2 Em sequência):",
                 janela.DacteLote) ||
        !escolha("DACTe (1 Retrato, 2 Paisagem):", tipo)) {
        return std::nullopt;
    }
    janela.TipoDACTe = *tipo;

    saida_ << "Nº de cópias: [" << janela.NumCopias << "] " << std::flush;
    const std::optional<std::string> copias = lerLinha(false);
    if (!copias) {
        return std::nullopt;
    }
    if (!copias->empty()) {
        const std::string novo = *copias == "-" ? std::string() : *copias;
        if (const auto recusa = recusaDoCampo(CampoConfiguracao::NumCopias, novo)) {
            saida_ << *recusa << "\n";
        } else {
            janela.NumCopias = novo;
        }
    }

    saida_ << "Exibir Informações da Autorização (S/N): ["
           << (janela.ExibirInformacoesAutorizacao ? "S" : "N") << "] " << std::flush;
    const std::optional<std::string> exibir = lerLinha(false);
    if (!exibir) {
        return std::nullopt;
    }
    // Any other answer, an empty one included, keeps the current setting.
    if (*exibir == "S" || *exibir == "s" || *exibir == "N" || *exibir == "n") {
        janela.ExibirInformacoesAutorizacao = *exibir == "S" || *exibir == "s";
    }

    saida_ << "1 Gravar  2 Fechar [1] " << std::flush;
    const std::optional<std::string> acao = lerLinha(false);
    // Only "2" or the end of the input discards the edits; every other answer returns them for
    // saving.
    if (!acao || *acao == "2") {
        return std::nullopt;
    }
    return janela;
}

}  // namespace ui
