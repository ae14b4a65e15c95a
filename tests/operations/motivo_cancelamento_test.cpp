// The cancellation reason: at least 15 characters, no more than the record holds.
#include "operations/motivo_cancelamento.h"

#include <gtest/gtest.h>

#include <deque>

#include "support/janela_motivo_funcao.h"
#include "ui/scripted/scripted_ui.h"

namespace {

using operations::PedirMotivo;

// Drives PedirMotivo through a scripted window and checks the reason it returns and the notices it
// shows. Each CasoMotivo lists the successive answers of the user, and the window function hands
// out one per opening. A reason that is too short brings the window back, one that reaches the
// limit is accepted with a notice, and closing the window gives an empty reason. A last test ties
// the limit to the database in use.
constexpr const char* kMinimo = "Motivo de Cancelamento deve conter no mínimo 15 caracteres!";
constexpr const char* kExcedido = "Quantidade de caracteres excedido!";

// digitados needs one entry for each time the window is expected to open, and avisos lists the
// notices in the order shown.
struct CasoMotivo {
    const char* nome;
    std::deque<std::optional<std::string>> digitados;  // nullopt: window closed
    std::size_t maximo;
    std::string esperado;
    std::vector<std::string> avisos;
};

class PedirMotivoTest : public ::testing::TestWithParam<CasoMotivo> {};

TEST_P(PedirMotivoTest, AceitaOuRecusaComoAJanela) {
    const CasoMotivo& caso = GetParam();
    // GetParam returns a const reference, so the answers are copied before being consumed.
    std::deque<std::optional<std::string>> digitados = caso.digitados;
    std::vector<std::string> legendas;
    ui::ScriptedUi ui;
    testing_support::JanelaMotivoFuncao janela(
        [&](std::string_view titulo, std::string_view legenda) {
            EXPECT_EQ(titulo, "Informe o Motivo do Cancelamento");
            legendas.emplace_back(legenda);
            // front() on an empty deque is undefined, so a row must not list fewer answers than
            // the dialog asks for. Leftover answers are caught by the empty() check below.
            std::optional<std::string> proximo = digitados.front();
            digitados.pop_front();
            return proximo;
        });
    const std::string motivo = PedirMotivo(janela, ui, caso.maximo);
    EXPECT_EQ(motivo, caso.esperado);
    EXPECT_EQ(ui.informacoes, caso.avisos);
    EXPECT_TRUE(digitados.empty()) << "the dialog stopped asking too early";
    // Only the first caption is compared: nothing has been typed yet, so the characters left equal
    // the whole limit.
    EXPECT_EQ(legendas.front(), "Restam " + std::to_string(caso.maximo) + " caracteres");
}

const std::string k15 = "Erro no valor 1";  // exactly 15 characters
// The trailing blank is the fourteenth character, one short of the minimum.
const std::string k14 = "Erro no valor ";
// 15 characters, 18 bytes: counted by characters, not bytes.
const std::string kAcentos = "Devolução à cão";

// With a limit of 44, fifty x's are cut to 44. In the accented row, 43 x's plus "ção" keep the "ç"
// as character 44; a cut at 44 bytes would split it in UTF-8. Exactly 80 characters under a limit
// of 80 lose nothing but still bring the kExcedido notice.
INSTANTIATE_TEST_SUITE_P(
    Casos, PedirMotivoTest,
    ::testing::Values(
        CasoMotivo{"QuinzeAceitos", {k15}, 80, k15, {}},
        CasoMotivo{"QuatorzeRecusadosEAJanelaContinua", {k14, k15}, 80, k15, {kMinimo}},
        CasoMotivo{"FechadaSemMotivo", {std::nullopt}, 80, "", {}},
        CasoMotivo{"FechadaDepoisDeRecusa", {"curto", std::nullopt}, 80, "", {kMinimo}},
        CasoMotivo{"AcentosContamComoUmCaractere", {kAcentos}, 80, kAcentos, {}},
        CasoMotivo{
            "FirebirdCortaEm44", {std::string(50, 'x')}, 44, std::string(44, 'x'), {kExcedido}},
        CasoMotivo{"CorteNaoPartePalavraAcentuada",
                   {std::string(43, 'x') + "ção"},
                   44,
                   std::string(43, 'x') + "ç",
                   {kExcedido}},
        CasoMotivo{"ExatamenteNoLimiteAvisaQueAcabou",
                   {std::string(80, 'y')},
                   80,
                   std::string(80, 'y'),
                   {kExcedido}}),
    [](const auto& caso) { return std::string(caso.param.nome); });

// These two values are the limits used in the rows above; if either changes, the rows for that
// database need new lengths.
TEST(TamanhoMaximoMotivo, CabeNoMotivoDoRegistro) {
    EXPECT_EQ(operations::tamanhoMaximoMotivo(db::Banco::Dbf), 80U);
    EXPECT_EQ(operations::tamanhoMaximoMotivo(db::Banco::Firebird), 44U);
}

}  // namespace
