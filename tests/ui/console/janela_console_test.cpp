// The console windows: box masks, search and buttons, and where the focus goes back.
#include "ui/console/janela_console.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using ui::CaixaConsole;
using ui::MascaraCaixa;
using ui::PedidoConsole;

// Holds the texts that the window edits. The list carries pointers to these members, so the object
// must outlive the call and must not be moved while the list is in use.
struct Caixas {
    std::string numero = "000101";
    std::string serie = "001";
    std::string data;
    std::vector<CaixaConsole> lista() {
        // The last value turns on the search by F8, here for the number alone.
        return {{"CT-e:", &numero, MascaraCaixa::Numero, true},
                {"Série:", &serie, MascaraCaixa::Serie},
                {"Data:", &data, MascaraCaixa::Data}};
    }
};

// Runs one window over the typed text. The boxes come by reference, so what one call changes is
// still there for the next call on the same object.
std::optional<PedidoConsole> ler(Caixas& caixas, const std::string& digitado,
                                 const std::vector<std::string_view>& botoes = {"Confirmar"},
                                 const ui::SaidaDaCaixa& aoSair = {}) {
    std::istringstream entrada(digitado);
    std::ostringstream saida;
    return ui::lerJanelaConsole(entrada, saida, "Janela", caixas.lista(), botoes, aoSair);
}

TEST(JanelaConsole, MascarasDasCaixas) {
    struct Caso {
        const char* digitado;
        const char* numero;
        const char* serie;
        const char* data;
    };
    // Numbers are filled with zeros to the width of their box, so 102 becomes 000102 and 2 becomes
    // 002. The date must exist in the calendar: 29/02/2024 is taken, 30/02/2024 is not, nor is the
    // order year-month-day. A refused value leaves the box as it was and the focus moves on.
    const Caso casos[] = {
        {"\n\n\n", "000101", "001", ""},
        {"102\n2\n29/02/2024\n", "000102", "002", "29/02/2024"},
        {"1234567\n1a\n30/02/2024\n", "000101", "001", ""},  // too long, not digits, no such day
        {"-\n-\n-\n", "", "", ""},
        {"12/3\n\n2024-02-01\n", "000101", "001", ""},
    };
    for (const Caso& caso : casos) {
        // New boxes for each case, so a value accepted in one does not leak into the next.
        Caixas caixas;
        const auto pedido = ler(caixas, caso.digitado);
        ASSERT_TRUE(pedido) << caso.digitado;
        EXPECT_EQ(pedido->tipo, PedidoConsole::Tipo::Botao);
        EXPECT_EQ(caixas.numero, caso.numero) << caso.digitado;
        EXPECT_EQ(caixas.serie, caso.serie) << caso.digitado;
        EXPECT_EQ(caixas.data, caso.data) << caso.digitado;
    }
}

TEST(JanelaConsole, PesquisaBotoesEFim) {
    Caixas caixas;
    // The search returns at once, without reading the other boxes, and the index names the box it
    // was asked from.
    auto pedido = ler(caixas, "F8\n");
    ASSERT_TRUE(pedido);
    EXPECT_EQ(pedido->tipo, PedidoConsole::Tipo::Pesquisa);
    EXPECT_EQ(pedido->indice, 0u);

    // F8 where the box has no search is a value its mask refuses.
    pedido = ler(caixas, "\nF8\n\n");
    ASSERT_TRUE(pedido);
    EXPECT_EQ(pedido->tipo, PedidoConsole::Tipo::Botao);

    // With two buttons the window reads a fourth line for the choice; with one, as above, the
    // three boxes are enough. "2" is index 1, and an empty line takes the first button.
    pedido = ler(caixas, "\n\n\n2\n", {"Confirmar", "DACTe"});
    ASSERT_TRUE(pedido);
    EXPECT_EQ(pedido->indice, 1u);
    pedido = ler(caixas, "\n\n\n\n", {"Confirmar", "DACTe"});
    ASSERT_TRUE(pedido);
    EXPECT_EQ(pedido->indice, 0u);

    EXPECT_FALSE(ler(caixas, "\n\n"));  // the window closed before its last box
    // All the boxes were read, but the input ends before the choice, so no button is assumed.
    EXPECT_FALSE(ler(caixas, "\n\n\n", {"Confirmar", "DACTe"}));
}

TEST(JanelaConsole, SaidaDevolveOFoco) {
    Caixas caixas;
    int saidas = 0;
    // The focus goes number, series "5", number again, series "7", date. That makes five exits for
    // three boxes.
    const auto pedido = ler(caixas, "\n5\n\n7\n\n", {"Confirmar"},
                            [&](std::size_t caixa) -> std::optional<std::size_t> {
                                ++saidas;
                                // The series box sends the focus back to the number once, when it
                                // holds "5".
                                if (caixa == 1 && caixas.serie == "005") {
                                    return 0;
                                }
                                // No index means that the focus goes on to the next box.
                                return std::nullopt;
                            });
    ASSERT_TRUE(pedido);
    EXPECT_EQ(caixas.serie, "007");
    EXPECT_EQ(saidas, 5);
}

}  // namespace
