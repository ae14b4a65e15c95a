// A scripted user interface for tests: records what was shown, answers from a script.
#include "ui/scripted/scripted_ui.h"

#include <algorithm>

namespace ui {

bool ScriptedUi::Mensagem(std::string_view tituloJanela, std::string_view texto, Botoes botoes) {
    mensagens.push_back({std::string(tituloJanela), std::string(texto), botoes});
    if (botoes == Botoes::Ok) {
        return true;
    }
    if (respostas.empty()) {
        return false;
    }
    const bool sim = respostas.front();
    respostas.pop_front();
    return sim;
}

void ScriptedUi::mostrar(std::string_view texto, std::string_view linhaVersao) {
    esperaAberta = true;
    esperas.push_back(std::string(texto) + " | " + std::string(linhaVersao));
}

void ScriptedUi::botaoVisualizar(bool visivel, std::string_view legenda) {
    botaoVisivel = visivel;
    legendaBotao = legenda;
}

bool ScriptedUi::aplicarSkin(std::string_view nome) {
    skinsPedidas.emplace_back(nome);
    return std::find(skinsDisponiveis.begin(), skinsDisponiveis.end(), nome) !=
           skinsDisponiveis.end();
}

std::optional<std::size_t> ScriptedUi::escolher(std::string_view,
                                                const std::vector<std::string>& opcoes) {
    listas.push_back(opcoes);
    if (escolhas.empty()) {
        return std::nullopt;
    }
    const std::optional<std::size_t> escolha = escolhas.front();
    escolhas.pop_front();
    return escolha;
}

}  // namespace ui
