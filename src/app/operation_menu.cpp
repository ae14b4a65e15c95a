#include "app/operation_menu.h"

#include <fmt/format.h>

#include <array>

namespace app {

namespace {

struct ItemMenu {
    int codigo;
    const char* descricao;
};

constexpr std::array<ItemMenu, 18> kItens{{
    {1, "Cria e Envia XML"},
    {2, "Consulta CTe pelo recibo"},
    {3, "Consulta CTe pela chave"},
    {4, "Configuração CTe"},
    {5, "DACTe"},
    {6, "Cancela CTe pelo xml"},
    {7, "Cancela CTe pelo Chave"},
    {9, "Envio de CTe Contingência"},
    {11, "Visualizar Statuso do Web Service"},
    {12, "Enviar EPEC para CTe"},
    {13, "Inutilizar Numeração do CTe"},
    {14, "Regerar Arquivo de Envio para o DEDida"},
    {15, "Consulta Protocolo do CTe (Site Receita)"},
    {16, "Consulta carregando o XML (em teste)"},
    {17, "Reenviar o CTe"},
    {18, "Envio do CTe em Lote"},
    {21, "Carta de Correção - CTe"},
    {99, "Mostra estas informações"},
}};

// Width in characters, not bytes: the labels carry accents.
std::size_t caracteres(const std::string& utf8) {
    std::size_t n = 0;
    for (const char c : utf8) {
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }
    return n;
}

}  // namespace

std::string textoMenuParametros() {
    std::string texto;
    for (std::size_t i = 0; i < kItens.size(); ++i) {
        std::string linha = fmt::format("{:>3} - {}", kItens[i].codigo, kItens[i].descricao);
        const std::size_t largura = i + 1 == kItens.size() ? 48 : 47;
        linha.append(largura - std::min(largura, caracteres(linha)), ' ');
        texto += (i == 0 ? "" : "\r") + linha;
    }
    return texto;
}

void MenuParametros(ui::MessageWindow& mensagens) {
    mensagens.Mensagem("Parâmetros do CTe", textoMenuParametros(), ui::Botoes::Ok);
}

}  // namespace app
