// Starting the mailer: from the root folder, once, and with the system's reason when it is
// missing.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

#include "operations/chama_dedida.h"
#include "platform/process.h"
#include "platform/system_error.h"
#include "support/temp_dir.h"
#include "ui/scripted/scripted_ui.h"

namespace {

namespace fs = std::filesystem;
using testing_support::gravarArquivo;
using testing_support::PastaTemporaria;

// A mailer that leaves a mark beside itself and ends.
void instalarCorreioFalso(const fs::path& raiz) {
    const fs::path programa = raiz / "DEDida.exe";
    // The mark's folder is taken from the script's own path, so it lands beside the program
    // whatever the working folder is.
    gravarArquivo(programa, "#!/bin/sh\necho \"$0\" > \"$(dirname \"$0\")/iniciado\"\n");
    // The file needs execute permission, or the system would refuse to start it.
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

TEST(ChamaDEDIDA, IniciaOProgramaDaPastaRaiz) {
    // A mailer already running on the machine would keep chamaDEDIDA from starting this one.
    if (platform::isProgramRunning("DEDida.exe")) {
        GTEST_SKIP() << "um DEDida.exe já roda nesta máquina";
    }
    const PastaTemporaria raiz;
    instalarCorreioFalso(raiz.caminho());
    ui::ScriptedUi tela;
    // The root is given with a trailing slash here and without one in the other tests; both forms
    // must work.
    EXPECT_TRUE(operations::chamaDEDIDA(raiz.str() + "/", tela));
    EXPECT_TRUE(aguardarMarca(raiz.caminho() / "iniciado"));
    EXPECT_TRUE(tela.erros.empty());
}

TEST(ChamaDEDIDA, NaoIniciaOutroQuandoUmJaRoda) {
    // A process whose executable is named DEDida.exe: a copy of sleep.
    const PastaTemporaria outra;
    fs::copy_file("/bin/sleep", outra.caminho() / "DEDida.exe");
    const pid_t rodando = ::fork();
    ASSERT_GE(rodando, 0);
    // If the exec fails, the child leaves through _exit and never goes on to run the remaining
    // tests as a second copy.
    if (rodando == 0) {
        const std::string programa = (outra.caminho() / "DEDida.exe").string();
        ::execl(programa.c_str(), programa.c_str(), "30", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Until the exec takes effect the child still runs the test's own executable, so this waits up
    // to 2 seconds for the new name to appear.
    for (int tentativa = 0; tentativa < 200 && !platform::isProgramRunning("DEDida.exe");
         ++tentativa) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const PastaTemporaria raiz;
    instalarCorreioFalso(raiz.caminho());
    ui::ScriptedUi tela;
    // The result is kept and checked only after the child has been ended and reaped, so a failed
    // check cannot leave it running.
    const bool iniciado = operations::chamaDEDIDA(raiz.str(), tela);
    ::kill(rodando, SIGTERM);
    ::waitpid(rodando, nullptr, 0);
    EXPECT_FALSE(iniciado);
    // Gives a mailer started by mistake time to leave its mark before its absence is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(fs::exists(raiz.caminho() / "iniciado"));
    EXPECT_TRUE(tela.erros.empty());
}

TEST(ChamaDEDIDA, AusenteMostraOMotivoDoSistemaEOArquivo) {
    if (platform::isProgramRunning("DEDida.exe")) {
        GTEST_SKIP() << "um DEDida.exe já roda nesta máquina";
    }
    const PastaTemporaria raiz;
    ui::ScriptedUi tela;
    EXPECT_FALSE(operations::chamaDEDIDA(raiz.str(), tela));
    // Exactly one error is required before its text is read; it must contain both the full path
    // and the system's wording for ENOENT.
    ASSERT_EQ(tela.erros.size(), 1u);
    EXPECT_NE(tela.erros[0].find((raiz.caminho() / "DEDida.exe").string()), std::string::npos)
        << tela.erros[0];
    EXPECT_NE(tela.erros[0].find(platform::descricaoErro(ENOENT)), std::string::npos)
        << tela.erros[0];
}

}  // namespace
