// The program's windows on a terminal, answers taken from --respostas or the user.
#include "ui/console/console_ui.h"

#include <charconv>
#include <istream>
#include <ostream>
#include <stdexcept>
#include <string>

namespace ui {

namespace {

// Shows the program's windows as text: blocks and questions go to saida_, errors and waiting
// notices to avisos_. Mensagem prints its block and leaves a yes/no answer to perguntar. The main
// window is only gathered state (title, memo, view button) until aguardarFechamento prints it, and
// it prints nothing unless the window was shown before. Line ends are unified here because the
// messages use CR LF or a lone CR, and a lone CR would make a terminal overwrite the line.
std::string paraTerminal(std::string_view texto) {
    std::string out;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        if (texto[i] == '\r') {
            out += '\n';
            // CR LF counts as one line end, while "\r\r" still gives two.
            if (i + 1 < texto.size() && texto[i + 1] == '\n') {
                ++i;
            }
        } else {
            out += texto[i];
        }
    }
    return out;
}

}  // namespace

// The streams are kept as references and must outlive this object.
ConsoleUi::ConsoleUi(Options options, std::istream& entrada, std::ostream& saida,
                     std::ostream& avisos)
    : respostas_(options.respostas.begin(), options.respostas.end()),
      terminalInterativo_(options.terminalInterativo),
      entrada_(entrada),
      saida_(saida),
      avisos_(avisos) {}

void ConsoleUi::imprimirBloco(std::string_view titulo, std::string_view texto) {
    saida_ << "=== " << paraTerminal(titulo) << " ===\n" << paraTerminal(texto) << "\n";
}

bool ConsoleUi::Mensagem(std::string_view titulo, std::string_view texto, Botoes botoes) {
    imprimirBloco(titulo, texto);
    // A plain message does not wait for the user, so it cannot hold up an unattended run.
    if (botoes == Botoes::Ok) {
        saida_ << "[Ok]\n" << std::flush;
        return true;
    }
    const bool sim = perguntar();
    saida_ << (sim ? "Sim\n" : "Não\n") << std::flush;
    return sim;
}

bool ConsoleUi::perguntar() {
    if (!respostas_.empty()) {
        // Prepared answers are used up in the order the questions come, so a new question earlier
        // in a run shifts all the answers after it.
        const bool sim = respostas_.front();
        respostas_.pop_front();
        saida_ << "[Sim/Não] ";
        return sim;
    }
    if (terminalInterativo_) {
        for (;;) {
            saida_ << "[Sim/Não] (S/N): " << std::flush;
            std::string linha;
            // End of input leaves the loop for the default "Não"; without this the question would
            // repeat forever.
            if (!std::getline(entrada_, linha)) {
                break;
            }
            if (linha == "S" || linha == "s") {
                return true;
            }
            if (linha == "N" || linha == "n") {
                return false;
            }
        }
    }
    saida_ << "[Sim/Não] (sem resposta: Não) ";
    return false;
}

void ConsoleUi::informacao(std::string_view texto) {
    saida_ << paraTerminal(texto) << "\n" << std::flush;
}

void ConsoleUi::erro(std::string_view texto) {
    avisos_ << "ERRO: " << paraTerminal(texto) << "\n" << std::flush;
}

void ConsoleUi::mostrar(std::string_view texto, std::string_view linhaVersao) {
    avisos_ << "Aguarde: " << paraTerminal(texto) << " (" << linhaVersao << ")\n" << std::flush;
}

// A waiting notice is a line already printed, so there is nothing to take away.
void ConsoleUi::fechar() {}

void ConsoleUi::progresso(std::size_t item, std::size_t total) {
    avisos_ << "Item " << item << " de " << total << "\n" << std::flush;
}

void ConsoleUi::definirTitulo(std::string_view titulo) {
    titulo_ = titulo;
}

void ConsoleUi::botaoVisualizar(bool visivel, std::string_view legenda) {
    botaoVisivel_ = visivel;
    legendaBotao_.clear();
    // "&Visualizar" CR "DACTe" reads "Visualizar DACTe".
    for (const char c : legenda) {
        if (c != '&') {
            legendaBotao_ += c == '\r' ? ' ' : c;
        }
    }
}

// The view button is offered as a question before the window counts as closed.
void ConsoleUi::aguardarFechamento() {
    if (!janelaVisivel_) {
        return;
    }
    imprimirBloco(titulo_, memo_.joined());
    // The button and its action are tested before the question is asked, so a window with nothing
    // to view does not use up a prepared answer.
    if (botaoVisivel_ && acaoVisualizar_ &&
        Mensagem(titulo_, (legendaBotao_.empty() ? "Visualizar" : legendaBotao_) + "?",
                 Botoes::SimNao)) {
        acaoVisualizar_();
    }
}

std::optional<std::size_t> ConsoleUi::escolher(std::string_view titulo,
                                               const std::vector<std::string>& opcoes) {
    std::string lista;
    for (std::size_t i = 0; i < opcoes.size(); ++i) {
        lista += std::to_string(i + 1) + " - " + opcoes[i] + "\n";
    }
    imprimirBloco(titulo, lista);
    // The --respostas answers play no part here: without an interactive terminal, or with an empty
    // list, nothing is chosen.
    while (terminalInterativo_ && !opcoes.empty()) {
        saida_ << "Número (Enter cancela): " << std::flush;
        std::string linha;
        if (!std::getline(entrada_, linha) || linha.empty()) {
            break;
        }
        std::size_t numero = 0;
        const auto [fim, erro] = std::from_chars(linha.data(), linha.data() + linha.size(), numero);
        // The whole line must be a number within the list: "2" returns index 1, while "0", "2x" or
        // a number past the end asks again.
        if (erro == std::errc() && fim == linha.data() + linha.size() && numero >= 1 &&
            numero <= opcoes.size()) {
            return numero - 1;
        }
    }
    saida_ << "(nenhum escolhido)\n" << std::flush;
    return std::nullopt;
}

std::vector<bool> parseRespostas(std::string_view lista) {
    std::vector<bool> respostas;
    std::size_t inicio = 0;
    // `<=` lets a comma at the end produce one more, empty item, so "S," is rejected. For "S,N"
    // `inicio` goes 0, 2, 4 and stops past size 3. Blanks are not trimmed, so "S, N" is rejected
    // as well.
    while (inicio <= lista.size() && !lista.empty()) {
        const std::size_t fim = std::min(lista.find(',', inicio), lista.size());
        const std::string_view item = lista.substr(inicio, fim - inicio);
        if (item == "S" || item == "s") {
            respostas.push_back(true);
        } else if (item == "N" || item == "n") {
            respostas.push_back(false);
        } else {
            throw std::invalid_argument("Resposta inválida em --respostas: \"" + std::string(item) +
                                        "\" (use S ou N)");
        }
        inicio = fim + 1;
    }
    return respostas;
}

}  // namespace ui
