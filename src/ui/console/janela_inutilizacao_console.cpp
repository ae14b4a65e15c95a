// The number-voiding window on a terminal.
#include "ui/console/janela_inutilizacao_console.h"

#include <algorithm>
#include <istream>
#include <ostream>
#include <string>

#include "platform/texto_campo.h"
#include "ui/console/janela_console.h"

namespace ui {

namespace {

constexpr std::size_t kLimiteJustificativa = 80;

}  // namespace

JanelaInutilizacaoConsole::JanelaInutilizacaoConsole(std::istream& entrada, std::ostream& saida)
    : entrada_(entrada), saida_(saida) {}

// Asks for each box once, in table order, with no way back to an earlier one. Digits are stored as
// typed, without zero-filling: "42" stays "42".
std::optional<PedidoJanelaInutilizacao> JanelaInutilizacaoConsole::aguardar(
    const CamposInutilizacao& campos) {
    PedidoJanelaInutilizacao pedido{.campos = campos};
    // The table's pointers lead into the request's own copy, so whichever return is taken carries
    // what was typed and the caller's `campos` stays untouched.
    CamposInutilizacao& caixas = pedido.campos;
    struct Caixa {
        const char* rotulo;
        std::string* valor;
        std::size_t digitos;  // 0: free text
        // Confirmar marks a box that has no search; "F8" there goes on to the digit check and is
        // refused.
        AcaoInutilizacao pesquisa;
    };
    const Caixa caixasDaJanela[] = {
        {"CT-e Inicial (F8):", &caixas.CodigoCTeIni, 6, AcaoInutilizacao::PesquisarInicial},
        {"Série:", &caixas.SerieIni, 3, AcaoInutilizacao::Confirmar},
        {"CT-e Final (F8):", &caixas.CodigoCTeFim, 6, AcaoInutilizacao::PesquisarFinal},
        {"Série:", &caixas.SerieFim, 3, AcaoInutilizacao::Confirmar},
        {"Justificativa:", &caixas.Justificativa, 0, AcaoInutilizacao::Confirmar},
    };
    saida_ << "\n=== Inutilizar Numeração de CT-e ===\n";
    for (const Caixa& caixa : caixasDaJanela) {
        saida_ << caixa.rotulo << " [" << *caixa.valor << "] " << std::flush;
        std::string linha;
        if (!std::getline(entrada_, linha)) {
            saida_ << "\n";
            return std::nullopt;
        }
        const std::string valor(platform::trim(linha));
        if (valor.empty()) {
            continue;
        }
        // Free text comes first, so "F8" typed as a justification is kept as text.
        if (caixa.digitos == 0) {
            *caixa.valor = platform::PrimeirosCaracteres(valor, kLimiteJustificativa);
        } else if (caixa.pesquisa != AcaoInutilizacao::Confirmar &&
                   (valor == "F8" || valor == "f8")) {
            // Leaves at once: the boxes after this one are not asked and keep what they held.
            pedido.acao = caixa.pesquisa;
            return pedido;
        } else if (soDigitos(valor, caixa.digitos)) {
            *caixa.valor = valor;
        }
    }
    // No search was asked for, so `acao` still has the value the request was created with.
    return pedido;
}

}  // namespace ui
