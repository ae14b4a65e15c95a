// Starting the mailer: from the root folder with the company it serves, detached, once per
// company, and with the system's reason when it is missing.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

#include "mail/trava_dedida.h"
#include "operations/chama_dedida.h"
#include "platform/system_error.h"
#include "run/contexto_execucao.h"
#include "support/temp_dir.h"
#include "ui/scripted/scripted_ui.h"

namespace {

namespace fs = std::filesystem;
using testing_support::gravarArquivo;
using testing_support::lerArquivo;
using testing_support::PastaTemporaria;

// A mailer that writes its arguments, its session and where its output goes beside itself.
void instalarCorreioFalso(const fs::path& pastaQV) {
    fs::create_directories(pastaQV);
    const fs::path programa = pastaQV / "DEDida";
    gravarArquivo(
        programa,
        "#!/bin/sh\n"
        "d=$(dirname \"$0\")\n"
        "{ echo \"$@\"; ps -o sid= -p $$; readlink /proc/$$/fd/2; } > \"$d/iniciado.tmp\"\n"
        "mv \"$d/iniciado.tmp\" \"$d/iniciado\"\n");
    fs::permissions(programa, fs::perms::owner_all);
}

// The mailer runs on its own, so its mark may appear late. This waits up to 200 times 25 ms, or 5
// seconds, and looks once more after the last pause.
bool aguardarMarca(const fs::path& marca) {
    for (int tentativa = 0; tentativa < 200 && !fs::exists(marca); ++tentativa) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return fs::exists(marca);
}

run::ContextoExecucao contextoEm(const PastaTemporaria& raiz,
                                 const std::string& pastaPrograma = "/programa/") {
    return run::derivarContexto({"\\QV\\FIRMA01", "1", "101", "001", "000001", "BASE"}, raiz.str(),
                                pastaPrograma);
}

TEST(ChamaDEDIDA, IniciaOProgramaDaRaizComAEmpresaForaDaSessao) {
    const PastaTemporaria raiz;
    instalarCorreioFalso(raiz.caminho() / "QV");
    ui::ScriptedUi tela;
    EXPECT_TRUE(operations::chamaDEDIDA(contextoEm(raiz), tela));
    ASSERT_TRUE(aguardarMarca(raiz.caminho() / "QV" / "iniciado"));
    EXPECT_TRUE(tela.erros.empty());
    const std::string marca = lerArquivo(raiz.caminho() / "QV" / "iniciado");
    EXPECT_TRUE(marca.starts_with("\\QV\\FIRMA01 BASE --unidade " + raiz.str() + "\n")) << marca;
    // Its own session (not ours), its output away from our terminal or pipes.
    EXPECT_EQ(marca.find(" " + std::to_string(::getsid(0)) + "\n"), std::string::npos) << marca;
    EXPECT_NE(marca.find("/dev/null"), std::string::npos) << marca;
}

// A packaged program (/opt/qvcte/QV/CTE) serving companies under QVCTE_UNIDADE: the ERP root
// has no mailer, the package has one beside its QV/CTE folder.
TEST(ChamaDEDIDA, SemOdaRaizIniciaOInstaladoComOPrograma) {
    const PastaTemporaria raiz;
    const PastaTemporaria pacote;
    instalarCorreioFalso(pacote.caminho() / "QV");
    ui::ScriptedUi tela;
    EXPECT_TRUE(operations::chamaDEDIDA(contextoEm(raiz, pacote.str() + "/QV/CTE/"), tela));
    ASSERT_TRUE(aguardarMarca(pacote.caminho() / "QV" / "iniciado"));
    EXPECT_TRUE(tela.erros.empty());
}

TEST(ChamaDEDIDA, NaoIniciaOutroQuandoOdaEmpresaRoda) {
    const PastaTemporaria raiz;
    instalarCorreioFalso(raiz.caminho() / "QV");
    const run::ContextoExecucao ctx = contextoEm(raiz);
    const auto trava = mail::TravaDEDida::adquirir(ctx.caminhoEmpresa(""));
    ASSERT_TRUE(trava);
    EXPECT_FALSE(mail::TravaDEDida::adquirir(ctx.caminhoEmpresa("")));
    EXPECT_TRUE(mail::TravaDEDida::emExecucao(ctx.caminhoEmpresa("")));
    ui::ScriptedUi tela;
    EXPECT_TRUE(operations::chamaDEDIDA(ctx, tela));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(fs::exists(raiz.caminho() / "QV" / "iniciado"));
    EXPECT_TRUE(tela.erros.empty());
}

TEST(ChamaDEDIDA, AusenteMostraOMotivoDoSistemaEOArquivo) {
    const PastaTemporaria raiz;
    ui::ScriptedUi tela;
    EXPECT_FALSE(operations::chamaDEDIDA(contextoEm(raiz), tela));
    ASSERT_EQ(tela.erros.size(), 1u);
    EXPECT_NE(tela.erros[0].find((raiz.caminho() / "QV" / "DEDida").string()), std::string::npos)
        << tela.erros[0];
    EXPECT_NE(tela.erros[0].find(platform::descricaoErro(ENOENT)), std::string::npos)
        << tela.erros[0];
}

}  // namespace
