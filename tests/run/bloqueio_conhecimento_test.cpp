// One bill held by one run: a second run on it waits in turn or is told it is being processed.
#include "run/bloqueio_conhecimento.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using run::BloqueioConhecimento;

std::string empresa(const testing_support::PastaTemporaria& pasta) {
    return pasta.caminho().string() + "/";
}

TEST(BloqueioConhecimento, UmaSegundaExecucaoNoMesmoConhecimentoOuveQueEleEstaEmProcessamento) {
    const testing_support::PastaTemporaria pasta;
    const BloqueioConhecimento primeiro =
        BloqueioConhecimento::adquirir(empresa(pasta), "000101", "001", 1s);
    ASSERT_TRUE(primeiro.ativo());
    // Another run (another process) on the same bill, however the host pads it.
    const pid_t outra = ::fork();
    if (outra == 0) {
        bool avisado = false;
        try {
            BloqueioConhecimento::adquirir(empresa(pasta), "101", "1", 50ms,
                                           [&] { avisado = true; });
            ::_exit(1);
        } catch (const run::BloqueioOcupado& ocupado) {
            const bool mensagem =
                std::string(ocupado.what()) ==
                "O conhecimento 101 série 1 está sendo processado por outra execução do "
                "programa.\r\nAguarde o término e tente novamente.";
            ::_exit(mensagem && avisado ? 0 : 2);
        }
    }
    int estado = -1;
    ::waitpid(outra, &estado, 0);
    EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << estado;
    // This run's own bill again (a lot that holds it): held already, nothing more to take.
    EXPECT_FALSE(BloqueioConhecimento::adquirir(empresa(pasta), "101", "001", 0ms).ativo());
    // Another bill, or another series, is free.
    EXPECT_TRUE(BloqueioConhecimento::adquirir(empresa(pasta), "000102", "001", 0ms).ativo());
    EXPECT_TRUE(BloqueioConhecimento::adquirir(empresa(pasta), "000101", "002", 0ms).ativo());
}

TEST(BloqueioConhecimento, QuemEsperaRecebeOConhecimentoQuandoOPrimeiroTermina) {
    const testing_support::PastaTemporaria pasta;
    int pronto[2];
    ASSERT_EQ(::pipe(pronto), 0);
    const pid_t outro = ::fork();
    if (outro == 0) {
        const BloqueioConhecimento dele =
            BloqueioConhecimento::adquirir(empresa(pasta), "000101", "001", 1s);
        (void)!::write(pronto[1], "p", 1);
        std::this_thread::sleep_for(300ms);
        ::_exit(0);  // a run that ends, however it ends, lets the bill go
    }
    char c = 0;
    ASSERT_EQ(::read(pronto[0], &c, 1), 1);
    bool esperou = false;
    const BloqueioConhecimento meu = BloqueioConhecimento::adquirir(empresa(pasta), "000101", "001",
                                                                    10s, [&] { esperou = true; });
    EXPECT_TRUE(meu.ativo());
    EXPECT_TRUE(esperou);
    ::waitpid(outro, nullptr, 0);
}

TEST(BloqueioConhecimento, SoLetrasEDigitosChegamAoNomeDoArquivo) {
    const testing_support::PastaTemporaria pasta;
    const BloqueioConhecimento bloqueio =
        BloqueioConhecimento::adquirir(empresa(pasta), "../../x/101", "0/1", 0ms);
    ASSERT_TRUE(bloqueio.ativo());
    EXPECT_TRUE(std::filesystem::exists(pasta.caminho() / "CTe" / "Bloqueios" / "CTE_1_x101.lck"));
    EXPECT_FALSE(BloqueioConhecimento::adquirir(empresa(pasta), "  ", "001", 0ms).ativo());
}

TEST(BloqueioConhecimento, AEsperaVemDoAmbienteDentroDeLimites) {
    ::setenv("QVCTE_ESPERA_CONHECIMENTO", "3", 1);
    EXPECT_EQ(run::esperaBloqueioConhecimento(), 3s);
    ::setenv("QVCTE_ESPERA_CONHECIMENTO", "x", 1);
    EXPECT_EQ(run::esperaBloqueioConhecimento(), 20s);
    ::unsetenv("QVCTE_ESPERA_CONHECIMENTO");
    EXPECT_EQ(run::esperaBloqueioConhecimento(), 20s);
}

}  // namespace
