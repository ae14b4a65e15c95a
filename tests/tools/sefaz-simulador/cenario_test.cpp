// The scenario file: each service's forced behaviour, and the one request of a service it picks.

#include <gtest/gtest.h>

#include "cenario.h"
#include "support/temp_dir.h"

namespace {

using simulador::Cenario;
using simulador::ContagemPedidos;
using simulador::ModoResposta;
using testing_support::gravarArquivo;
using testing_support::PastaTemporaria;

// One value written in the file, the ordinal of the request asked about, and the mode expected for
// it.
struct Caso {
    const char* valor;
    int pedido;
    ModoResposta modo;
};

TEST(CenarioSimulador, ModoDoServicoEDoPedido) {
    // A bare mode holds for any ordinal, as "sem-resposta" does for 1 and 7. With ":2" only the
    // second request gets it, and 1 and 3 stay normal. An unknown word counts as normal.
    const Caso casos[] = {
        {"sem-resposta", 1, ModoResposta::SemResposta},
        {"sem-resposta", 7, ModoResposta::SemResposta},
        {"processa-sem-resposta", 1, ModoResposta::ProcessaSemResposta},
        {"http-500", 3, ModoResposta::Http500},
        {"corpo-malformado", 1, ModoResposta::CorpoMalformado},
        {"normal", 1, ModoResposta::Normal},
        {"desconhecido", 1, ModoResposta::Normal},
        {"processa-sem-resposta:2", 1, ModoResposta::Normal},
        {"processa-sem-resposta:2", 2, ModoResposta::ProcessaSemResposta},
        {"processa-sem-resposta:2", 3, ModoResposta::Normal},
        {"sem-resposta:1", 1, ModoResposta::SemResposta},
        {"http-500:x", 1, ModoResposta::Normal},  // no ordinal picks no request
    };
    PastaTemporaria pasta;
    for (const Caso& caso : casos) {
        // The same file is overwritten at each turn, so Ler must read it afresh every time.
        gravarArquivo(pasta.caminho() / "cenario.ini",
                      std::string("[Cenario]\nCTeRecepcaoSincV4=") + caso.valor + "\n");
        EXPECT_EQ(Cenario::Ler(pasta.caminho()).Modo("CTeRecepcaoSincV4", caso.pedido), caso.modo)
            << caso.valor << " pedido " << caso.pedido;
        // This service has no line and the file has no asterisk, so it stays normal whatever the
        // other one is set to.
        EXPECT_EQ(Cenario::Ler(pasta.caminho()).Modo("CTeConsultaV4", caso.pedido),
                  ModoResposta::Normal)
            << "outro serviço";
    }
}

TEST(CenarioSimulador, AsteriscoValeParaOsServicosSemModoProprio) {
    PastaTemporaria pasta;
    gravarArquivo(pasta.caminho() / "cenario.ini",
                  "[Cenario]\n*=http-500\nCTeRetRecepcao=processa-sem-resposta\n");
    // CTeRecepcao has no line and falls back to the asterisk; CTeRetRecepcao has its own, which
    // wins.
    const Cenario cenario = Cenario::Ler(pasta.caminho());
    EXPECT_EQ(cenario.Modo("CTeRecepcao"), ModoResposta::Http500);
    EXPECT_EQ(cenario.Modo("CTeRetRecepcao"), ModoResposta::ProcessaSemResposta);
}

// Each service counts its own requests, from one again when the scenario changes, and not
// when the same scenario is read again.
TEST(CenarioSimulador, ContagemPorServicoRecomecaComOutroCenario) {
    PastaTemporaria pasta;
    ContagemPedidos contagem;
    // The folder has no cenario.ini yet; reading it must still give a scenario that requests can
    // be counted under.
    const Cenario semArquivo = Cenario::Ler(pasta.caminho());
    EXPECT_EQ(contagem.Contar(semArquivo, "CTeRecepcaoSincV4"), 1);
    EXPECT_EQ(contagem.Contar(semArquivo, "CTeRecepcaoSincV4"), 2);

    gravarArquivo(pasta.caminho() / "cenario.ini",
                  "[Cenario]\nCTeRecepcaoSincV4=processa-sem-resposta:2\n");
    // The count stood at 2 and starts again because the content changed. Each later call reads an
    // equal scenario into a new object, so equality must go by content for the third call to give
    // 2.
    EXPECT_EQ(contagem.Contar(Cenario::Ler(pasta.caminho()), "CTeRecepcaoSincV4"), 1);
    EXPECT_EQ(contagem.Contar(Cenario::Ler(pasta.caminho()), "CTeConsultaV4"), 1);
    EXPECT_EQ(contagem.Contar(Cenario::Ler(pasta.caminho()), "CTeRecepcaoSincV4"), 2);
    EXPECT_EQ(contagem.Contar(Cenario::Ler(pasta.caminho()), "CTeConsultaV4"), 2);

    // An empty file also differs from the scenario before it, so the count restarts once more.
    gravarArquivo(pasta.caminho() / "cenario.ini", "");
    EXPECT_EQ(contagem.Contar(Cenario::Ler(pasta.caminho()), "CTeRecepcaoSincV4"), 1);
}

}  // namespace
