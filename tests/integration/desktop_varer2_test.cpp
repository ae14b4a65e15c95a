// VAREr2 in its desktop form on a private X server: the clerk's keys, typed into the real
// windows, reach the operations, which talk to the local authority and record the outcome.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "integration/teste_varer2.h"
#include "support/run_program.h"
#include "support/xvfb_privado.h"

namespace {

using testing_support::BaseDemo;
using testing_support::lerArquivo;
using testing_support::ProcessoAoFundo;
using testing_support::XvfbPrivado;

constexpr const char* kResumo = "Conhecimento de Transporte Eletrônico - CT-e";
constexpr const char* kVisualizacaoDACTE = "^Conhecimento de Transporte Eletrônico$";

class DesktopVarer2 : public testing_support::InstalacaoTesteVarer2 {
  protected:
    void SetUp() override {
        instalar(BaseDemo::Dbf);
        // The installation's mailer, which the sends start; here one that sends nothing.
        const std::filesystem::path correio = raiz.caminho() / "QV" / "DEDida";
        testing_support::gravarArquivo(correio, "#!/bin/sh\nexit 0\n");
        std::filesystem::permissions(correio, std::filesystem::perms::owner_all);
        x_ = std::make_unique<XvfbPrivado>();
    }

    // The host starting the program with a display, as on the clerk's desktop.
    std::unique_ptr<ProcessoAoFundo> abrir(const std::string& operacao, const std::string& numero) {
        saida_ = (raiz.caminho() / ("saida-" + operacao + ".txt")).string();
        return std::make_unique<ProcessoAoFundo>(
            (raiz.caminho() / "QV" / "CTE" / "VAREr2").string(),
            std::vector<std::string>{"\\QV\\FIRMA01", operacao, numero, "001", "000001", "DEMO"},
            std::vector<std::string>{"DISPLAY=" + x_->display(), "QVCTE_UNIDADE=" + raiz.str()},
            saida_);
    }

    // The window, once on the screen, is saved as a picture in the test's output folder.
    std::string janela(const std::string& titulo, int segundos = 60) {
        const std::string id = x_->esperarJanela(titulo, segundos);
        EXPECT_FALSE(id.empty()) << "janela \"" << titulo << "\" não apareceu; janelas:\n"
                                 << x_->janelasVisiveis() << lerArquivo(saida_);
        capturar(id);
        return id;
    }

    // build/tests/screenshots/desktop/<test>/NN.png, in the order the windows came.
    void capturar(const std::string& id) {
        if (id.empty()) {
            return;
        }
        const ::testing::TestInfo* teste = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::filesystem::path pasta = std::filesystem::path(QV_BINARY_DIR) / "tests" /
                                            "screenshots" / "desktop" / teste->name();
        std::filesystem::create_directories(pasta);
        // Drawn once the window has been up for a moment.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        const std::string arquivo = (pasta / (std::to_string(++capturas_) + ".png")).string();
        const auto resultado = testing_support::executarPrograma(
            QV_JANELA_X, {"capturar", id, arquivo}, {"DISPLAY=" + x_->display()});
        if (resultado.status != 0) {
            // A window may close before it is caught; the run itself goes on.
            std::cerr << "sem captura da janela " << id << "\n";
        }
    }

    // The text the program last put on the clipboard.
    std::string copiado() const {
        return testing_support::executarPrograma(QV_JANELA_X, {"copiado"},
                                                 {"DISPLAY=" + x_->display()})
            .out;
    }

    // The text of the main window's pages as Ctrl+Tab goes through the visible ones from the
    // first, four times, and Ctrl+A, Ctrl+C copy each; the first round is captured.
    std::vector<std::string> paginasVisiveis(const std::string& principal) {
        std::vector<std::string> paginas;
        x_->teclas(principal, {"ctrl+Tab"});
        for (int volta = 0; volta < 4; ++volta) {
            if (volta < 2) {
                capturar(principal);
            }
            x_->teclas(principal, {"ctrl+a", "ctrl+c"});
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            paginas.push_back(copiado());
            x_->teclas(principal, {"ctrl+Tab"});
        }
        return paginas;
    }

    void terminar(ProcessoAoFundo& programa) const {
        ASSERT_TRUE(programa.terminou(90)) << "o programa não terminou; janelas:\n"
                                           << x_->janelasVisiveis() << lerArquivo(saida_);
        EXPECT_EQ(programa.status(), 0);
    }

    // Closes the preview with Escape, and the ones of that title that follow it.
    void fecharVisualizacoes(std::string janela, const std::string& titulo = kVisualizacaoDACTE) {
        while (!janela.empty()) {
            x_->teclas(janela, {"Escape"});
            janela = x_->esperarJanela(titulo, 3);
            capturar(janela);
        }
    }

    std::string situacao(const std::string& numero) const {
        return campo("SELECT SITUAC_CTE FROM SICRTC WHERE CODIGO_CRT = ?", numero, "SITUAC_CTE");
    }

    std::unique_ptr<XvfbPrivado> x_;
    std::string saida_;
    int capturas_ = 0;
};

// Authorised at once: the DACTE's preview, then the run ends without showing the main window;
// the waiting window was up while the authority answered.
TEST_F(DesktopVarer2, Operacao1EnviaAutorizaEMostraODACTE) {
    auto programa = abrir("1", "000101");
    EXPECT_FALSE(janela("Aguarde").empty()) << lerArquivo(saida_);
    const std::string visualizacao = janela(kVisualizacaoDACTE);
    ASSERT_FALSE(visualizacao.empty());
    fecharVisualizacoes(visualizacao);
    terminar(*programa);
    EXPECT_EQ(situacao("000101"), "A") << lerArquivo(saida_);
    EXPECT_EQ(
        campo("SELECT PROT_CTE FROM SICTEREG WHERE CODIGO_CTE = ?", "000000101", "PROT_CTE").size(),
        15u);
}

// A rejection keeps the window with its text on the first page and the document refused on
// "XML Enviado"; "Retorno WS" and "XML Retorno" are not among the pages Ctrl+Tab goes through.
TEST_F(DesktopVarer2, Operacao1RejeitadoMostraOTextoEODocumentoRecusado) {
    // The proof fixes the numeric code, and so the key the authority is told to refuse.
    executar("22", "000101");
    const std::string codigo =
        campo("SELECT CHAVE_CTE FROM SICRTC WHERE CODIGO_CRT = ?", "000101", "CHAVE_CTE");
    std::string chave;
    for (const auto& item : std::filesystem::directory_iterator(pastaEmpresa() / "CTE" / "XML")) {
        const std::string nome = item.path().filename().string();
        if (codigo.size() == 9 && contem(nome, codigo.substr(1)) && contem(nome, "-cte.xml")) {
            chave = nome.substr(0, 44);
        }
    }
    ASSERT_EQ(chave.size(), 44u) << codigo;
    cenario("[Rejeicoes]\n" + chave + "=217\n");

    auto programa = abrir("1", "000101");
    const std::string principal = janela("QV CTe - Versão");
    ASSERT_FALSE(principal.empty());
    const std::vector<std::string> paginas = paginasVisiveis(principal);
    ASSERT_EQ(paginas.size(), 4u);
    EXPECT_TRUE(contem(paginas[0], "Id=\"CTe" + chave + "\"")) << paginas[0];
    EXPECT_TRUE(contem(paginas[0], "<Signature")) << paginas[0];
    EXPECT_TRUE(contem(paginas[1], "Erro ao enviar CTe nº 000101")) << paginas[1];
    EXPECT_TRUE(contem(paginas[1], "Código de Retorno: 217 - ")) << paginas[1];
    EXPECT_EQ(paginas[2], paginas[0]) << "só duas páginas visíveis";
    EXPECT_EQ(paginas[3], paginas[1]);
    x_->teclas(principal, {"Escape"});
    terminar(*programa);
    EXPECT_EQ(situacao("000101"), "") << lerArquivo(saida_);
}

TEST_F(DesktopVarer2, Operacao4GravaAConfiguracaoDigitada) {
    auto programa = abrir("4", "000101");
    const std::string dialogo = janela("Configuração Conhecimento Transporte Eletrônico - CTe");
    ASSERT_FALSE(dialogo.empty());
    // From the certificate Enter goes on to the proxy's host, port and user.
    x_->teclas(dialogo, {"Return"});
    x_->digitar(dialogo, "proxy.serraazul");
    x_->teclas(dialogo, {"Return"});
    x_->digitar(dialogo, "3128");
    x_->teclas(dialogo, {"Return"});
    x_->digitar(dialogo, "frete");
    x_->teclas(dialogo, {"alt+g"});
    x_->teclas(janela("Configurações CT-e"), {"Return"});
    terminar(*programa);
    const std::string ini = lerArquivo(pastaEmpresa() / "VeroviRI.ini");
    EXPECT_TRUE(contem(ini, "HOST=proxy.serraazul")) << ini;
    EXPECT_TRUE(contem(ini, "PORTA=3128")) << ini;
    EXPECT_TRUE(contem(ini, "USUARIO=frete")) << ini;
}

TEST_F(DesktopVarer2, Operacao5ReimprimeNaVisualizacaoEExportaOPDF) {
    executar("1", "000101");
    removerPdfs();
    auto programa = abrir("5", "000101");
    fecharVisualizacoes(janela(kVisualizacaoDACTE));
    terminar(*programa);
    EXPECT_EQ(pdfsEm("pdf").size(), 1u) << lerArquivo(saida_);
    EXPECT_TRUE(pdfsEm("visualizar").empty()) << "a visualização foi para a tela, não para um PDF";
}

TEST_F(DesktopVarer2, Operacao6CancelaComOMotivoDigitado) {
    executar("1", "000101");
    ASSERT_EQ(situacao("000101"), "A");
    auto programa = abrir("6", "000101");
    const std::string motivo = janela("Informe o Motivo do Cancelamento");
    ASSERT_FALSE(motivo.empty());
    x_->digitar(motivo, "Valor do frete digitado errado");
    x_->teclas(motivo, {"Return"});
    const std::string comprovante = "Comprovante de Cancelamento do CTe";
    fecharVisualizacoes(janela(comprovante), comprovante);
    terminar(*programa);
    EXPECT_EQ(situacao("000101"), "C") << lerArquivo(saida_);
    EXPECT_EQ(campo("SELECT MOTIVO FROM SICTEREG WHERE CODIGO_CTE = ?", "000000101", "MOTIVO"),
              "Valor do frete digitado errado");
}

TEST_F(DesktopVarer2, Operacao13InutilizaAFaixaDigitadaNaJanela) {
    auto programa = abrir("13", "000103");
    const std::string inutilizacao = janela("Inutilizar Numeração de CT-e");
    ASSERT_FALSE(inutilizacao.empty());
    // The boxes come with the run's number and series: Enter through them to the reason.
    x_->teclas(inutilizacao, {"Return", "Return", "Return", "Return"});
    x_->digitar(inutilizacao, "Numeracao pulada por falha no sistema");
    x_->teclas(inutilizacao, {"Tab", "Return"});
    const std::string aviso = janela(kResumo);
    ASSERT_FALSE(aviso.empty());
    x_->teclas(aviso, {"Return"});
    // The window stays for further ranges until closed.
    x_->teclas(janela("Inutilizar Numeração de CT-e"), {"Escape"});
    terminar(*programa);
    EXPECT_EQ(situacao("000103"), "I") << lerArquivo(saida_);
    EXPECT_EQ(situacao("000104"), "T");
}

TEST_F(DesktopVarer2, Operacao18EnviaOLoteDigitadoVisualizaEMostraOResumo) {
    auto programa = abrir("18", "000101");
    const std::string lote = janela("Enviar CT-e em Lote");
    ASSERT_FALSE(lote.empty());
    x_->digitar(lote, "101");
    x_->teclas(lote, {"Return"});
    x_->digitar(lote, "102");
    x_->teclas(lote, {"Return"});
    x_->digitar(lote, "1");
    // "Visualizar DACTE:" stays Sim: Enter reaches the choice, Alt+C confirms; each DACTE of
    // the lot is previewed, then the summary comes.
    x_->teclas(lote, {"Return", "alt+c"});
    fecharVisualizacoes(janela(kVisualizacaoDACTE));
    const std::string resumo = janela(kResumo);
    ASSERT_FALSE(resumo.empty());
    x_->teclas(resumo, {"Return"});
    x_->teclas(janela("Enviar CT-e em Lote"), {"Escape"});
    terminar(*programa);
    EXPECT_EQ(situacao("000101"), "A") << lerArquivo(saida_);
    EXPECT_EQ(situacao("000102"), "A") << lerArquivo(saida_);
}

TEST_F(DesktopVarer2, Operacao21EnviaACartaDeCorrecaoDigitada) {
    executar("1", "000101");
    const std::string chave =
        campo("SELECT CH_CTE FROM SICRTC WHERE CODIGO_CRT = ?", "000101", "CH_CTE");
    auto programa = abrir("21", "000101");
    const std::string carta = janela("Carta de Correção Eletrônica");
    ASSERT_FALSE(carta.empty());
    // Insert opens the item panel; the arrows pick the group "Dados Complementares do CT-e"
    // (the one before the last) and its only field; Alt+C includes.
    x_->teclas(carta, {"Insert"});
    x_->teclas(carta, {"End", "Up", "Tab", "Down", "Tab"});
    x_->digitar(carta, "PORTAO 2 & 3");
    x_->teclas(carta, {"alt+c"});
    // The item reaches the operation, which gives the window back before Enviar is there.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    x_->teclas(carta, {"alt+e"});
    // The letter sent is printed: its preview carries the window's own title.
    const std::string impressa = x_->esperarOutraJanela("Carta de Correção Eletrônica", carta);
    ASSERT_FALSE(impressa.empty()) << x_->janelasVisiveis() << lerArquivo(saida_);
    capturar(impressa);
    fecharVisualizacoes(impressa, "Carta de Correção Eletrônica");
    terminar(*programa);
    auto linha = banco()->select(
        "SELECT GRUPO_ALT, CAMPO_ALT, VALOR_ALT, PROT_AUT FROM SICRTCCE WHERE CHAVE_CTE = ?",
        {chave});
    ASSERT_TRUE(linha->next()) << lerArquivo(saida_) << x_->janelasVisiveis();
    EXPECT_EQ(platform::trim(linha->text("GRUPO_ALT")), "compl");
    EXPECT_EQ(platform::trim(linha->text("CAMPO_ALT")), "xObs");
    EXPECT_EQ(platform::trim(linha->text("VALOR_ALT")), "PORTAO 2 & 3");
    EXPECT_EQ(platform::trim(linha->text("PROT_AUT")).size(), 15u);
}

}  // namespace
