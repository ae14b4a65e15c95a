// The configuration dialog on a terminal: the typed lines, checked by the program's refusals.

#include "ui/console/janela_configuracao_console.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "operations/configuracao_cte.h"
#include "support/campos_configuracao.h"

namespace {

using ui::CamposConfiguracao;

using testing_support::camposDoArquivo;

// The lines typed into the dialog and the fields it must give back, or none when it closes without
// saving.
struct CasoConsole {
    const char* nome;
    const char* digitado;
    std::optional<CamposConfiguracao> esperado;  // none: closed without saving
};

// Starts from the fields of the sample file and applies the change, so a case states just what
// differs and the other fields are checked as kept.
CamposConfiguracao com(const std::function<void(CamposConfiguracao&)>& alterar) {
    CamposConfiguracao campos = camposDoArquivo();
    alterar(campos);
    return campos;
}

// A full run takes ten lines: nine boxes in the order of the fields, then the button. An empty
// line keeps the value, "-" clears it and "..." calls the certificate chooser. The two lists count
// from 1 on screen and from 0 in the fields, so "2" is stored as 1. A refused entry, such as
// "8o8o" for the port, leaves the old value. Button 2, or input that ends early, drops what was
// already typed.
const CasoConsole kCasosConsole[] = {
    {"LinhasVaziasMantem", "\n\n\n\n\n\n\n\n\n\n", camposDoArquivo()},
    {"NovosValores", "AB12\nproxy2\n8080\nmaria\nxyz\n2\n2\n5\nn\n1\n",
     com([](CamposConfiguracao& c) {
         c = {"AB12", "proxy2", "8080", "maria", "xyz", 1, 1, "5", false};
     })},
    {"TracoEsvazia", "-\n-\n-\n-\n-\n\n\n-\n\n\n", com([](CamposConfiguracao& c) {
         c.Certificado = c.ProxyHost = c.ProxyPorta = c.ProxyUsuario = c.ProxySenha = c.NumCopias =
             "";
     })},
    {"LetraNasCopiasNaoEntra", "\n\n\n\n\n\n\nx\n\n\n", camposDoArquivo()},
    {"TerceiroDigitoNasCopiasNaoEntra", "\n\n\n\n\n\n\n123\n\n\n", camposDoArquivo()},
    {"PortaDeTresDigitos", "\n\n443\n\n\n\n\n\n\n\n",
     com([](CamposConfiguracao& c) { c.ProxyPorta = "443"; })},
    {"PortaComLetraNaoEntra", "\n\n8o8o\n\n\n\n\n\n\n\n", camposDoArquivo()},
    {"ReticenciasEscolhemOCertificado", "...\n\n\n\n\n\n\n\n\n\n",
     com([](CamposConfiguracao& c) { c.Certificado = "ESCOLHIDO"; })},
    {"BotaoFechar", "AB12\n\n\n\n\n\n\n\n\n2\n", std::nullopt},
    {"FimDaEntradaFecha", "AB12\n\n", std::nullopt},
};

class JanelaConfiguracaoConsoleTest : public ::testing::TestWithParam<CasoConsole> {};

TEST_P(JanelaConfiguracaoConsoleTest, LinhasDigitadas) {
    std::istringstream entrada(GetParam().digitado);
    std::ostringstream saida;
    ui::JanelaConfiguracaoConsole janela(entrada, saida);
    const auto campos = janela.aguardar(
        camposDoArquivo(), "Versão : 1.2.3.4", [] { return "ESCOLHIDO"; },
        operations::recusaDoCampo);
    // Stops on a mismatch, since esperado is dereferenced below.
    ASSERT_EQ(campos.has_value(), GetParam().esperado.has_value()) << saida.str();
    if (campos) {
        const CamposConfiguracao& esperado = *GetParam().esperado;
        // Compared one by one, so that a failure names the field.
        EXPECT_EQ(campos->Certificado, esperado.Certificado);
        EXPECT_EQ(campos->ProxyHost, esperado.ProxyHost);
        EXPECT_EQ(campos->ProxyPorta, esperado.ProxyPorta);
        EXPECT_EQ(campos->ProxyUsuario, esperado.ProxyUsuario);
        EXPECT_EQ(campos->ProxySenha, esperado.ProxySenha);
        EXPECT_EQ(campos->DacteLote, esperado.DacteLote);
        EXPECT_EQ(campos->TipoDACTe, esperado.TipoDACTe);
        EXPECT_EQ(campos->NumCopias, esperado.NumCopias);
        EXPECT_EQ(campos->ExibirInformacoesAutorizacao, esperado.ExibirInformacoesAutorizacao);
    }
    // The stored password can be kept with an empty line, so the dialog has to offer that without
    // printing the value. All the cases check it.
    EXPECT_EQ(saida.str().find("segredo"), std::string::npos) << "a senha foi exibida";
    EXPECT_NE(saida.str().find("Versão : 1.2.3.4"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Console, JanelaConfiguracaoConsoleTest, ::testing::ValuesIn(kCasosConsole),
                         [](const auto& caso) { return std::string(caso.param.nome); });

TEST(JanelaConfiguracaoSenha, SemEcoSoEnquantoASenhaEDigitada) {
    // The password is the fifth box, so four empty lines lead up to it. The input then ends and
    // the dialog closes, which is why the result is not looked at.
    std::istringstream entrada("\n\n\n\nnova\n");
    std::ostringstream saida;
    std::vector<bool> chamadas;
    // The third argument switches the terminal echo: true silences it and false brings it back.
    // Here it just records the calls.
    ui::JanelaConfiguracaoConsole janela(
        entrada, saida, [&chamadas](bool silenciar) { chamadas.push_back(silenciar); });
    janela.aguardar(camposDoArquivo(), "", {}, operations::recusaDoCampo);
    // Exactly one pair in this order: the echo goes off for the password alone and comes back
    // before the next box, so the terminal is not left silent.
    EXPECT_EQ(chamadas, (std::vector<bool>{true, false}));
    EXPECT_EQ(saida.str().find("nova"), std::string::npos);
}

}  // namespace
