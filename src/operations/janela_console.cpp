/*
 * Runs an input window as a text dialogue: it prints the title, walks the boxes one line of input
 * at a time, then reads the number of a button. An accepted answer is written straight through the
 * box's pointer, so values entered before a search request or the end of the input stay with the
 * caller. The mask helpers decide whether an answer may replace a value, and the exit callback can
 * send the walk to another box. The result is a button index, a search request with the index of
 * its box, or nothing when the input ends.
 */
#include "operations/janela_console.h"

#include <algorithm>
#include <istream>
#include <ostream>

#include "cte/xml/xml_text.h"
#include "operations/numero_texto.h"
#include "platform/zeros_esquerda.h"

namespace operations {

namespace {

using platform::ZerosEsquerda;

bool digitos(std::string_view texto, std::size_t maximo) {
    return !texto.empty() && texto.size() <= maximo &&
           std::all_of(texto.begin(), texto.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool aceita(MascaraCaixa mascara, std::string_view valor) {
    switch (mascara) {
        case MascaraCaixa::Numero:
            return digitos(valor, 6);
        case MascaraCaixa::Serie:
            return digitos(valor, 3);
        case MascaraCaixa::Data:
            return dataValida(valor);
    }
    return false;
}

}  // namespace

bool dataValida(std::string_view texto) {
    // The size test comes first because the indexing and the substr calls after it rely on exactly
    // ten bytes.
    if (texto.size() != 10 || texto[2] != '/' || texto[5] != '/' ||
        !digitos(texto.substr(0, 2), 2) || !digitos(texto.substr(3, 2), 2) ||
        !digitos(texto.substr(6, 4), 4)) {
        return false;
    }
    const int dia = numeroDoTexto(texto.substr(0, 2));
    const int mes = numeroDoTexto(texto.substr(3, 2));
    const int ano = numeroDoTexto(texto.substr(6, 4));
    // The month range must be settled here, since it indexes kDias below.
    if (ano == 0 || mes < 1 || mes > 12 || dia < 1) {
        return false;
    }
    constexpr int kDias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool bissexto = (ano % 4 == 0 && ano % 100 != 0) || ano % 400 == 0;
    // 29/02/2024 passes with 28 + 1 days; 29/02/1900 fails, as 1900 divides by 100 but not by 400.
    return dia <= kDias[mes - 1] + (mes == 2 && bissexto ? 1 : 0);
}

std::optional<PedidoConsole> lerJanelaConsole(std::istream& entrada, std::ostream& saida,
                                              std::string_view titulo,
                                              const std::vector<CaixaConsole>& caixas,
                                              const std::vector<std::string_view>& botoes,
                                              const SaidaDaCaixa& aoSair) {
    saida << "\n=== " << titulo << " ===\n";
    std::string linha;
    // The header has no increment: the end of the body picks the next box.
    for (std::size_t indice = 0; indice < caixas.size();) {
        const CaixaConsole& caixa = caixas[indice];
        saida << caixa.rotulo << " [" << *caixa.valor << "] " << std::flush;
        if (!std::getline(entrada, linha)) {
            saida << "\n";
            return std::nullopt;
        }
        const std::string valor(cte::xml::Aparar(linha));
        // Tested before the mask, so asking for a search leaves the box's value as it was.
        if (caixa.pesquisa && (valor == "F8" || valor == "f8")) {
            return PedidoConsole{PedidoConsole::Tipo::Pesquisa, indice};
        }
        // A lone "-" empties the box. An empty line, or text the mask refuses, keeps the current
        // value without a message.
        if (valor == "-") {
            caixa.valor->clear();
        } else if (!valor.empty() && aceita(caixa.mascara, valor)) {
            *caixa.valor = valor;
        }
        // This also pads a value that was merely kept, while an emptied box stays empty.
        if (caixa.mascara != MascaraCaixa::Data && !caixa.valor->empty()) {
            *caixa.valor =
                ZerosEsquerda(*caixa.valor, caixa.mascara == MascaraCaixa::Numero ? 6 : 3);
        }
        // Called once the new value is stored. Returning an earlier index asks that box again; an
        // index past the last box ends the walk.
        const std::optional<std::size_t> foco = aoSair ? aoSair(indice) : std::nullopt;
        indice = foco.value_or(indice + 1);
    }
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
    const std::string escolha(cte::xml::Aparar(linha));
    // Text that is not one or two digits counts as 1, and an out-of-range number falls back to the
    // first button: with two buttons, "2" gives index 1 and "3" gives index 0.
    const int botao = digitos(escolha, 2) ? numeroDoTexto(escolha) : 1;
    return PedidoConsole{PedidoConsole::Tipo::Botao,
                         botao >= 1 && static_cast<std::size_t>(botao) <= botoes.size()
                             ? static_cast<std::size_t>(botao - 1)
                             : 0};
}

}  // namespace operations
