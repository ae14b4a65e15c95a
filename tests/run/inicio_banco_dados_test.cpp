// Opening the company's database at start-up: DBF folders, Firebird path, clear failures.
#include "run/inicio_banco_dados.h"

#include <gtest/gtest.h>

#include "cte-tool/empresa_demo/empresa_demo.h"
#include "cte-tool/empresa_demo/instalacao_dbf.h"
#include "platform/shutdown.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"
#include "ui/scripted/scripted_ui.h"

namespace {

// Checks how the Firebird path is composed from the configured server folder, and how
// abrirBancoDados opens a DBF installation or reports that it can't. The fixture further down
// holds a whole run on a temporary root, with a scripted screen that collects the errors. The
// engine in its context decides which way the opening goes.
TEST(CaminhoBancoFirebird, PastaLocalOuDoServidor) {
    struct Caso {
        const char* dirServidor;
        bool embarcado;
        const char* esperado;
    };
    // A drive letter is replaced by the mounted root, so "C:\\QV\\DADOS" turns into
    // /mnt/c/QV/DADOS. A local folder gets the "localhost:" prefix unless the engine is embedded.
    // A value that already names a host keeps it, embedded or not, and keeps its own kind of
    // slash.
    const Caso casos[] = {
        {"C:\\QV\\DADOS", false, "localhost:/mnt/c/QV/DADOS/EMPRESA.fdb"},
        {"c:/qv/dados/", false, "localhost:/mnt/c/qv/dados/EMPRESA.fdb"},
        {"/srv/firebird", false, "localhost:/srv/firebird/EMPRESA.fdb"},
        {"C:\\QV\\DADOS", true, "/mnt/c/QV/DADOS/EMPRESA.fdb"},
        {"/srv/firebird", true, "/srv/firebird/EMPRESA.fdb"},
        {"servidor:C:\\QV\\DADOS", false, "servidor:C:\\QV\\DADOS\\EMPRESA.fdb"},
        {"servidor/3051:/srv/dados", false, "servidor/3051:/srv/dados/EMPRESA.fdb"},
        {"servidor:/srv/dados/", true, "servidor:/srv/dados/EMPRESA.fdb"},
    };
    for (const Caso& caso : casos) {
        EXPECT_EQ(run::caminhoBancoFirebird("/mnt/c", caso.dirServidor, "EMPRESA", caso.embarcado),
                  caso.esperado)
            << caso.dirServidor << " " << caso.embarcado;
    }
}

// One run's state on a demo installation, as start-up has it after reading the configuration.
class BancoNaInicializacao : public ::testing::Test {
  protected:
    // Comes before execucao, as do the clock and the screen, because execucao is built from all
    // three.
    testing_support::PastaTemporaria raiz;
    testing_support::RelogioManual relogio{46000.0};
    ui::ScriptedUi tela;
    run::Execucao execucao{
        run::derivarContexto({"\\QV\\FIRMA01", "1", "101", "001"}, raiz.str(), "/opt/QV/CTE/"),
        run::Configuracao{}, tela.port(), run::LogTempo(relogio, "", nullptr),
        run::LogEventos(relogio)};

    void SetUp() override { execucao.contexto.CaminhoEmpresa = raiz.str() + "/QV/FIRMA01/"; }
};

TEST_F(BancoNaInicializacao, DbfAbreAsTabelasDaEmpresaEDaRaiz) {
    demo::gravaInstalacaoDbf(raiz.caminho(), demo::EmpresaDemo());
    run::abrirBancoDados(execucao);
    ASSERT_NE(execucao.bancoDados, nullptr);
    // Joins a company table with the postal code table of the root, so a single query shows that
    // both folders are open.
    auto linhas = execucao.bancoDados->select(
        "SELECT CT.CODIGO_CRT, CEP.COMUNICIPI FROM SICRTC CT LEFT JOIN SICEP CEP "
        "ON CEP.COCEP = SUBSTR(CT.CEP_ORIG, 1, 5) WHERE CT.CODIGO_CRT = ?",
        {std::string("000108")});
    ASSERT_TRUE(linhas->next());
    EXPECT_EQ(linhas->text("CODIGO_CRT"), "000108");

    run::criarTabelaCTEENV(execucao);
    EXPECT_TRUE(tela.erros.empty());
    EXPECT_TRUE(execucao.contexto.UltimaMensagem.empty());
}

// No installation is written, so the company folder does not exist.
TEST_F(BancoNaInicializacao, DbfSemPastaDaEmpresaFalhaComAMensagem) {
    try {
        run::abrirBancoDados(execucao);
        FAIL();
    } catch (const db::Error& erro) {
        EXPECT_NE(std::string(erro.what()).find("QV/FIRMA01/ não existe"), std::string::npos)
            << erro.what();
    }
}

TEST_F(BancoNaInicializacao, FirebirdInalcancavelAvisaEEncerra) {
    execucao.contexto.BancoDados = db::Banco::Firebird;
    // Written as host/port:path, with a port where no Firebird server is expected to answer.
    execucao.configuracao.DirServidor = "127.0.0.1/1:/nao/existe";
    EXPECT_THROW(run::abrirBancoDados(execucao), platform::ProgramEnd);
    ASSERT_EQ(tela.erros.size(), 1u);
    // rfind from position 0 tests the prefix only, as the rest is the engine's own text.
    EXPECT_EQ(tela.erros[0].rfind("Erro ao conectar ao Banco de Dados! Erro: ", 0), 0u);
    EXPECT_EQ(execucao.bancoDados, nullptr);
}

}  // namespace
