// The correction letter window on a terminal, over the program's catalogue of groups.

#include "ui/console/janela_carta_correcao_console.h"

#include <gtest/gtest.h>

#include <sstream>

#include "operations/catalogo_carta_correcao.h"

namespace {

using ui::ItemDigitado;

TEST(JanelaCartaCorrecaoConsole, ComandosDaJanela) {
    ui::TelaCartaCorrecao estado;
    // Two pending items make "E 2" the highest removal allowed, which is why "E 3" further down is
    // refused.
    estado.pendentes = {{"ide", "natOp", "X", ""}, {"compl", "xObs", "Y", ""}};
    estado.registradas = {{"7", "1", "", "", {"seg", "xSeg", "Z", ""}}};
    // One line for each command. They come in both cases and, for sending, as the whole word. "E
    // 3" and "X" bring no request: the window reports them and reads on, so eight lines give five
    // requests and a close.
    std::istringstream entrada("i\nE 2\nE 3\nX\nR 1\np 1\nenviar\n\n");
    std::ostringstream saida;
    ui::JanelaCartaCorrecaoConsole janela(entrada, saida);
    using ui::AcaoCarta;
    // The user counts from 1 and the request from 0, so "E 2" gives index 1. Commands without a
    // number carry 0.
    const std::pair<AcaoCarta, std::size_t> esperados[] = {{AcaoCarta::Inserir, 0},
                                                           {AcaoCarta::Excluir, 1},
                                                           {AcaoCarta::Reenviar, 0},
                                                           {AcaoCarta::Imprimir, 0},
                                                           {AcaoCarta::Enviar, 0}};
    for (const auto& [acao, indice] : esperados) {
        // The same window reads the same stream throughout, so each call goes on at the line where
        // the previous one stopped.
        const auto pedido = janela.aguardar(estado);
        ASSERT_TRUE(pedido.has_value());
        EXPECT_EQ(pedido->acao, acao);
        EXPECT_EQ(pedido->indice, indice);
    }
    EXPECT_FALSE(janela.aguardar(estado).has_value()) << "an empty line closes the window";
    // The number is checked against the items on screen before a request is made, so the caller
    // never gets an index past the end from this command.
    EXPECT_NE(saida.str().find("Comando inválido: E 3"), std::string::npos) << saida.str();
    EXPECT_NE(saida.str().find("Comando inválido: X"), std::string::npos);
}

// What the user types into the item panel and the item that must come out of it.
struct CasoPainel {
    const char* nome;
    // A std::string and not a const char*, since one case builds its 500-character text by
    // concatenation.
    std::string digitado;
    // Empty when the panel was cancelled, which differs from an item whose boxes are blank.
    std::optional<ItemDigitado> item;
};

class PainelConsoleTest : public ::testing::TestWithParam<CasoPainel> {};

TEST_P(PainelConsoleTest, CaixasComoOUsuarioAsDeixou) {
    std::istringstream entrada(GetParam().digitado);
    std::ostringstream saida;
    ui::JanelaCartaCorrecaoConsole janela(entrada, saida);
    // The real catalogue is used, so the numbers typed in the cases depend on its order of groups,
    // fields and list entries.
    const std::optional<ItemDigitado> item =
        janela.painelItem(ui::TelaCartaCorrecao{}, operations::gruposCorrecao());
    // Must stop the test on a mismatch, because the expected item is dereferenced below without
    // another check.
    ASSERT_EQ(item.has_value(), GetParam().item.has_value()) << saida.str();
    if (item) {
        EXPECT_EQ(item->grupo, GetParam().item->grupo);
        EXPECT_EQ(item->campo, GetParam().item->campo);
        EXPECT_EQ(item->valor, GetParam().item->valor);
        EXPECT_EQ(item->nroItem, GetParam().item->nroItem);
    }
}

// Groups and fields are taken by number or by name: "1" and "4" give ide and natOp. A refused
// value leaves its box blank and the panel goes on, as with the phone number typed without its
// mask and the item 123. An unknown group ends the panel at once, with the name as typed. The
// limit of 500 counts characters, not bytes: 499 "x" and one "ç" fit, though they take 501 bytes
// in UTF-8, and the second "ç" is dropped.
INSTANTIATE_TEST_SUITE_P(
    Casos, PainelConsoleTest,
    ::testing::Values(
        CasoPainel{"PorNumero", "1\n4\nPRESTACAO\n3\n",
                   ItemDigitado{"ide", "natOp", "PRESTACAO", "3"}},
        CasoPainel{"ListaPorNumero", "infQ\ncUnid\n3\n\n",
                   ItemDigitado{"infQ", "cUnid", "02 - TON", ""}},
        CasoPainel{"ListaVaziaTomaOPreSelecionado", "veic\nUF\n\n\n",
                   ItemDigitado{"veic", "UF", "MG", ""}},
        CasoPainel{"MascaraRecusaDeixaVazio", "Rem\nfone\n3133334444\n1\n",
                   ItemDigitado{"Rem", "fone", "", "1"}},
        CasoPainel{"ItemComTresDigitosFicaVazio", "compl\nxObs\nX\n123\n",
                   ItemDigitado{"compl", "xObs", "X", ""}},
        CasoPainel{"GrupoInvalidoVoltaLogo", "nada\n", ItemDigitado{"nada", "", "", ""}},
        CasoPainel{"ValorCabeEm500Caracteres", "compl\nxObs\n" + std::string(499, 'x') + "çç\n\n",
                   ItemDigitado{"compl", "xObs", std::string(499, 'x') + "ç", ""}},
        CasoPainel{"GrupoVazioCancela", "\n", std::nullopt},
        CasoPainel{"FimDaEntradaCancela", "ide\n", std::nullopt}),
    [](const auto& caso) { return std::string(caso.param.nome); });

}  // namespace
