// The range and filter windows on a terminal: which action each typed answer stands for, and
// the boxes handed back as typed.

#include "ui/console/janelas_faixa_console.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Shared by the windows below, each with its own set of actions.
template <typename Acao>
struct CasoAcao {
    const char* digitado;
    std::optional<Acao> acao;  // none: the window was closed
};

TEST(JanelaRegeracaoConsole, AcoesDigitadas) {
    using enum ui::AcaoRegeracao;
    // Four boxes are read and the last confirms. F8 gives the initial or final search according to
    // the box it is typed in, the first or the third. Two lines end the input halfway, which
    // closes the window.
    const CasoAcao<ui::AcaoRegeracao> casos[] = {
        {"\n\n\n\n", Confirmar},
        {"F8\n", PesquisarInicial},
        {"\n\nf8\n", PesquisarFinal},
        {"\n\n", std::nullopt},
    };
    for (const auto& caso : casos) {
        std::istringstream entrada(caso.digitado);
        std::ostringstream saida;
        ui::JanelaRegeracaoConsole janela(entrada, saida);
        const auto pedido = janela.aguardar({"000101", "001", "000101", "001"});
        // Ends the test on a mismatch before either optional is read.
        ASSERT_EQ(pedido.has_value(), caso.acao.has_value()) << caso.digitado;
        if (pedido) {
            EXPECT_EQ(pedido->acao, *caso.acao) << caso.digitado;
        }
    }
}

TEST(JanelaRegeracaoConsole, CaixasComoDigitadas) {
    std::istringstream entrada("7\n\n9\n-\n");
    std::ostringstream saida;
    ui::JanelaRegeracaoConsole janela(entrada, saida);
    const auto pedido = janela.aguardar({"000101", "001", "000101", "001"});
    ASSERT_TRUE(pedido.has_value());
    // The numbers are filled to six digits, the empty line keeps the first series and "-" clears
    // the last one.
    EXPECT_EQ(pedido->campos, (ui::CamposRegeracao{"000007", "001", "000009", ""}));
}

TEST(JanelaConsultaProtocoloConsole, AcoesDigitadas) {
    using enum ui::AcaoConsultaProtocolo;
    // Two boxes and then a line for the button, so the third line decides: empty confirms and "2"
    // asks for DACTe. F8 returns from the first box without reaching that line.
    const CasoAcao<ui::AcaoConsultaProtocolo> casos[] = {
        {"\n\n\n", Confirmar}, {"\n\n2\n", DACTe}, {"F8\n", Pesquisar}, {"\n", std::nullopt}};
    for (const auto& caso : casos) {
        std::istringstream entrada(caso.digitado);
        std::ostringstream saida;
        ui::JanelaConsultaProtocoloConsole janela(entrada, saida);
        const auto pedido = janela.aguardar({"000101", "001"});
        ASSERT_EQ(pedido.has_value(), caso.acao.has_value()) << caso.digitado;
        if (pedido) {
            EXPECT_EQ(pedido->acao, *caso.acao) << caso.digitado;
        }
    }
}

TEST(JanelaEnvioLoteConsole, AcoesDigitadas) {
    using enum ui::AcaoEnvioLote;
    // The fourth line decides between viewing and not viewing, and an empty one means viewing.
    // With three lines the input ends before that choice and nothing is confirmed. The searches
    // belong to the first and second boxes.
    const CasoAcao<ui::AcaoEnvioLote> casos[] = {
        {"\n\n\n\n", ConfirmarVisualizando},
        {"\n\n\n2\n", ConfirmarSemVisualizar},
        {"F8\n", PesquisarInicial},
        {"\nF8\n", PesquisarFinal},
        {"\n\n\n", std::nullopt},
    };
    for (const auto& caso : casos) {
        std::istringstream entrada(caso.digitado);
        std::ostringstream saida;
        ui::JanelaEnvioLoteConsole janela(entrada, saida);
        const auto pedido = janela.aguardar({});
        ASSERT_EQ(pedido.has_value(), caso.acao.has_value()) << caso.digitado;
        if (pedido) {
            EXPECT_EQ(pedido->acao, *caso.acao) << caso.digitado;
        }
    }
}

TEST(JanelaReimpressaoLoteConsole, AcoesDigitadasESaidaDasCaixas) {
    using enum ui::AcaoReimpressao;
    // The searches sit in the third and fourth boxes here, so F8 comes after two or three empty
    // lines.
    const CasoAcao<ui::AcaoReimpressao> casos[] = {
        {"\n\n\n\n", Confirmar},
        {"\n\nF8\n", PesquisarInicial},
        {"\n\n\nF8\n", PesquisarFinal},
        {"\n", std::nullopt},
    };
    for (const auto& caso : casos) {
        std::istringstream entrada(caso.digitado);
        std::ostringstream saida;
        ui::JanelaReimpressaoLoteConsole janela(entrada, saida);
        // The exit callback changes nothing and returns no index, so the focus runs straight
        // through the boxes.
        const auto pedido = janela.aguardar(
            {}, [](ui::FiltrosReimpressao&, std::size_t) { return std::optional<std::size_t>(); });
        ASSERT_EQ(pedido.has_value(), caso.acao.has_value()) << caso.digitado;
        if (pedido) {
            EXPECT_EQ(pedido->acao, *caso.acao) << caso.digitado;
        }
    }
}

TEST(JanelaReimpressaoLoteConsole, SaidaDaCaixaMudaAsCaixasDevolvidas) {
    // The third line fills the initial number. The empty fourth line keeps what the final number
    // holds by then, which is the value the callback has just put there.
    std::istringstream entrada("\n\n000012\n\n");
    std::ostringstream saida;
    ui::JanelaReimpressaoLoteConsole janela(entrada, saida);
    const auto pedido = janela.aguardar({}, [](ui::FiltrosReimpressao& filtros, std::size_t caixa) {
        // Boxes count from 0, so this is the exit from the third one. The window must already have
        // stored the typed text in filtros and must show the change in the next box.
        if (caixa == 2) {
            filtros.CodCTeFim = filtros.CodCTeIni;
        }
        return std::optional<std::size_t>();
    });
    ASSERT_TRUE(pedido.has_value());
    EXPECT_EQ(pedido->campos, (ui::FiltrosReimpressao{"", "", "000012", "000012"}));
}

}  // namespace
