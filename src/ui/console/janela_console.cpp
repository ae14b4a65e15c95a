// Reads an operation window's number, series and date boxes on a terminal.
#include "ui/console/janela_console.h"

#include <algorithm>
#include <istream>
#include <ostream>

#include "platform/date_time.h"
#include "platform/texto_campo.h"
#include "platform/zeros_esquerda.h"

namespace ui {

namespace {

using platform::ZerosEsquerda;

// The digits' value; only called on what soDigitos took.
int numero(std::string_view digitos) {
    // Builds the value from left to right: "42" gives 4, then 4 * 10 + 2 = 42. The one caller
    // passes at most two digits, so the int cannot overflow.
    int valor = 0;
    for (const char c : digitos) {
        valor = valor * 10 + (c - '0');
    }
    return valor;
}

// An empty value is refused under the two digit masks, so a caller that treats an empty line as
// "keep" has to test for that first.
bool aceita(MascaraCaixa mascara, std::string_view valor) {
    switch (mascara) {
        case MascaraCaixa::Numero:
            return soDigitos(valor, 6);
        case MascaraCaixa::Serie:
            return soDigitos(valor, 3);
        case MascaraCaixa::Data:
            return platform::dataValida(valor);
    }
    return false;
}

}  // namespace

bool soDigitos(std::string_view texto, std::size_t maximo) {
    return !texto.empty() && texto.size() <= maximo &&
           std::all_of(texto.begin(), texto.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<std::string> lerLinhaConsole(std::istream& entrada) {
    std::string linha;
    if (!std::getline(entrada, linha)) {
        return std::nullopt;
    }
    // getline drops only the '\n', so a line ended by "\r\n" would otherwise keep its '\r'.
    if (!linha.empty() && linha.back() == '\r') {
        linha.pop_back();
    }
    return linha;
}

std::optional<PedidoConsole> lerJanelaConsole(std::istream& entrada, std::ostream& saida,
                                              std::string_view titulo,
                                              const std::vector<CaixaConsole>& caixas,
                                              const std::vector<std::string_view>& botoes,
                                              const SaidaDaCaixa& aoSair) {
    saida << "\n=== " << titulo << " ===\n";
    std::string linha;
    // No increment here: the end of the body picks the next box, which may be an earlier one.
    for (std::size_t indice = 0; indice < caixas.size();) {
        const CaixaConsole& caixa = caixas[indice];
        saida << caixa.rotulo << " [" << *caixa.valor << "] " << std::flush;
        if (!std::getline(entrada, linha)) {
            saida << "\n";
            return std::nullopt;
        }
        const std::string valor(platform::trim(linha));
        // Tested before the mask, which would refuse "F8". Values typed so far are already written
        // through the boxes' pointers, so the caller keeps them.
        if (caixa.pesquisa && (valor == "F8" || valor == "f8")) {
            return PedidoConsole{PedidoConsole::Tipo::Pesquisa, indice};
        }
        if (valor == "-") {
            caixa.valor->clear();
        } else if (!valor.empty() && aceita(caixa.mascara, valor)) {
            *caixa.valor = valor;
        }
        // Runs on kept values too: an empty line over "42" in a number box still leaves "000042".
        // An empty box stays empty.
        if (caixa.mascara != MascaraCaixa::Data && !caixa.valor->empty()) {
            *caixa.valor =
                ZerosEsquerda(*caixa.valor, caixa.mascara == MascaraCaixa::Numero ? 6 : 3);
        }
        // Called after the value is stored and filled, so the callback sees the final text. An
        // index past the last box ends the loop.
        const std::optional<std::size_t> foco = aoSair ? aoSair(indice) : std::nullopt;
        indice = foco.value_or(indice + 1);
    }
    // With nothing to choose between, no line is read; the default request is button 0.
    if (botoes.size() <= 1) {
        return PedidoConsole{};
    }
    for (std::size_t i = 0; i < botoes.size(); ++i) {
        saida << (i == 0 ? "" : "  ") << i + 1 << " " << botoes[i];
    }
    saida << " [1] " << std::flush;
    if (!std::getline(entrada, linha)) {
        saida << "\n";
        return std::nullopt;
    }
    const std::string escolha(platform::trim(linha));
    const int botao = soDigitos(escolha, 2) ? numero(escolha) : 1;
    // Typed numbers start at 1 and indices at 0: with two buttons "2" gives 1, while "0" or "7"
    // falls back to 0.
    return PedidoConsole{PedidoConsole::Tipo::Botao,
                         botao >= 1 && static_cast<std::size_t>(botao) <= botoes.size()
                             ? static_cast<std::size_t>(botao - 1)
                             : 0};
}

}  // namespace ui
