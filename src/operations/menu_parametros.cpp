// Lists the operations the host may ask for, from the catalogue's labels.
#include "operations/menu_parametros.h"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "platform/shutdown.h"

namespace operations {

namespace {

// Width in characters, not bytes: the labels carry accents.
std::size_t caracteres(std::string_view utf8) {
    std::size_t n = 0;
    for (const char c : utf8) {
        // Continuation bytes (10xxxxxx) add nothing, so "é", stored as two bytes, counts once.
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }
    return n;
}

}  // namespace

std::string textoMenuParametros(std::span<const Operacao> catalogo) {
    // Gathered before formatting so that the last listed entry is known even when unlabelled
    // operations follow it in the catalogue.
    std::vector<const Operacao*> listadas;
    for (const Operacao& operacao : catalogo) {
        if (!operacao.rotulo.empty()) {
            listadas.push_back(&operacao);
        }
    }
    std::string texto;
    for (std::size_t i = 0; i < listadas.size(); ++i) {
        std::string linha =
            fmt::format("{:>3} - {}", static_cast<int>(listadas[i]->codigo), listadas[i]->rotulo);
        // A line before the last has 47 characters plus its CR, the last has 48, so each takes up
        // 48. A longer line is not cut: std::min makes the padding zero and keeps the unsigned
        // subtraction from wrapping.
        const std::size_t largura = i + 1 == listadas.size() ? 48 : 47;
        linha.append(largura - std::min(largura, caracteres(linha)), ' ');
        texto += (i == 0 ? "" : "\r") + linha;
    }
    return texto;
}

void MenuParametros(std::span<const Operacao> catalogo, ui::MessageWindow& mensagens) {
    mensagens.Mensagem("Parâmetros do CTe", textoMenuParametros(catalogo), ui::Botoes::Ok);
    platform::EncerrarPrograma();
}

}  // namespace operations
