// The voiding window on a terminal: what each typed line does to the boxes.

#include "ui/console/janela_inutilizacao_console.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using ui::AcaoInutilizacao;
using ui::CamposInutilizacao;

// The boxes as the window opens. The fields stay equal to this wherever a case keeps or refuses
// the input.
const CamposInutilizacao kAbertas{"000101", "001", "000101", "001", "Motivo ja gravado"};

struct CasoConsole {
    const char* nome;
    const char* digitado;
    std::optional<AcaoInutilizacao> acao;  // none: the window was closed
    // Not compared when the window was closed, so the case for the end of input leaves it empty.
    CamposInutilizacao campos;
};

// Five boxes are read in order, and the fifth confirms without a button line. Numbers stay as
// typed, so "45" is not filled with zeros. "12a", "1234" for the series and "1234567" break the
// masks and keep the old values. F8 works in either case, but just in the two number boxes. The
// reason is cut at 80 characters, not bytes: "É" and 79 digits stay, which is 81 bytes in UTF-8,
// and "XYZ" goes.
const CasoConsole kCasos[] = {
    {"LinhasVaziasMantem", "\n\n\n\n\n", AcaoInutilizacao::Confirmar, kAbertas},
    {"NovosValores",
     "45\n2\n46\n2\nOutra justificativa valida\n",
     AcaoInutilizacao::Confirmar,
     {"45", "2", "46", "2", "Outra justificativa valida"}},
    {"ForaDaMascaraMantem", "12a\n1234\n1234567\n\n\n", AcaoInutilizacao::Confirmar, kAbertas},
    {"F8NoInicial", "F8\n", AcaoInutilizacao::PesquisarInicial, kAbertas},
    {"F8NoFinal", "\n\nf8\n", AcaoInutilizacao::PesquisarFinal, kAbertas},
    {"F8NaSerieNaoPesquisa", "\nF8\n\n\n\n", AcaoInutilizacao::Confirmar, kAbertas},
    {"FimDaEntradaFecha", "000102\n001\n", std::nullopt, {}},
    {"JustificativaCortadaEm80",
     "\n\n\n\nÉ"
     "1234567890123456789012345678901234567890123456789012345678901234567890123456789XYZ\n",
     AcaoInutilizacao::Confirmar,
     {"000101", "001", "000101", "001",
      "É1234567890123456789012345678901234567890123456789012345678901234567890123456789"}},
};

class JanelaConsoleTest : public ::testing::TestWithParam<CasoConsole> {};

TEST_P(JanelaConsoleTest, LinhasDigitadas) {
    const CasoConsole& caso = GetParam();
    std::istringstream entrada(caso.digitado);
    std::ostringstream saida;
    ui::JanelaInutilizacaoConsole janela(entrada, saida);
    const auto pedido = janela.aguardar(kAbertas);
    // A mismatch must end the test here, because the action is dereferenced below.
    ASSERT_EQ(pedido.has_value(), caso.acao.has_value()) << saida.str();
    if (pedido) {
        EXPECT_EQ(pedido->acao, *caso.acao);
        EXPECT_EQ(pedido->campos, caso.campos);
    }
    // Checked for closed windows too: the first prompt is printed, with the current value in
    // brackets, before any line is read.
    EXPECT_NE(saida.str().find("CT-e Inicial (F8): [000101]"), std::string::npos) << saida.str();
}

INSTANTIATE_TEST_SUITE_P(Entradas, JanelaConsoleTest, ::testing::ValuesIn(kCasos),
                         [](const auto& caso) { return std::string(caso.param.nome); });

}  // namespace
