// Numbering new rows on Firebird while other runs number the same table: the reservation.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "db/backend.h"
#include "db/firebird/conexao.h"
#include "test_database.h"

extern char** environ;

using firebird_testing::Alvo;
using firebird_testing::BancoDeTeste;

namespace {

// Set in the helper processes the tests start: the database they work on, and what to do.
constexpr const char* kBancoDoAjudante = "QVCTE_TESTE_RESERVA_BANCO";
constexpr const char* kTarefaDoAjudante = "QVCTE_TESTE_RESERVA_TAREFA";
constexpr const char* kNumerarTarefa = "numerar";
constexpr const char* kSegurarTarefa = "segurar";

constexpr int kAjudantes = 4;
constexpr int kInclusoesPorAjudante = 40;

// The mail queue's numbered columns as the host has them: no key, no generator.
constexpr const char* kFila = "CREATE TABLE CTEENV (CODIGO INTEGER, CODIGO_CTE CHAR(9))";

// How the records layer numbers a row: highest number + 1, under the reservation.
void incluiNumerado(db::Backend& banco, const std::string& conhecimento) {
    const auto reserva = banco.reservarInclusao("CTEENV");
    auto maior = banco.select("SELECT MAX(CODIGO) AS CODIGO FROM CTEENV");
    const std::int64_t codigo = (maior->next() ? maior->integer("CODIGO") : 0) + 1;
    banco.execute("INSERT INTO CTEENV (CODIGO, CODIGO_CTE) VALUES (?, ?)", {codigo, conhecimento});
}

std::filesystem::path arquivoDeSinal(const std::string& banco, const char* nome) {
    return std::filesystem::temp_directory_path() /
           (std::filesystem::path(banco).filename().string() + "." + nome);
}

void esperaArquivo(const std::filesystem::path& arquivo) {
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!std::filesystem::exists(arquivo) && std::chrono::steady_clock::now() < limite) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

class ReservaInclusaoTest : public ::testing::TestWithParam<Alvo> {
  protected:
    void SetUp() override {
        if (GetParam() == Alvo::Servidor && !firebird_testing::servidorDeTeste()) {
            GTEST_SKIP() << "sem servidor de teste: rode sob scripts/firebird-server run";
        }
        banco_ = std::make_unique<BancoDeTeste>(GetParam());
        conexao_ = banco_->conecta();
        conexao_->execute(kFila);
    }
    void TearDown() override {
        if (banco_) {
            std::filesystem::remove(arquivoDeSinal(banco_->caminho(), "ir"));
            std::filesystem::remove(arquivoDeSinal(banco_->caminho(), "reservado"));
        }
    }

    // This test binary again, running only the helper below with the given task.
    pid_t iniciaAjudante(const char* tarefa, int indice) {
        std::vector<std::string> argumentos = {"/proc/self/exe",
                                               "--gtest_filter=AjudanteDeReserva.*"};
        std::vector<std::string> ambiente = {
            std::string(kBancoDoAjudante) + "=" + banco_->caminho(),
            std::string(kTarefaDoAjudante) + "=" + tarefa + ":" + std::to_string(indice)};
        for (char** e = environ; *e != nullptr; ++e) {
            ambiente.emplace_back(*e);
        }
        std::vector<char*> argv, envp;
        for (auto& a : argumentos) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        for (auto& e : ambiente) {
            envp.push_back(e.data());
        }
        envp.push_back(nullptr);
        pid_t pid = 0;
        EXPECT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()), 0);
        return pid;
    }

    static int esperaFim(pid_t pid) {
        int estado = 0;
        waitpid(pid, &estado, 0);
        return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
    }

    std::int64_t conta(const std::string& sql) {
        auto linha = conexao_->select(sql);
        EXPECT_TRUE(linha->next());
        return linha->integer("N");
    }

    std::unique_ptr<BancoDeTeste> banco_;
    std::unique_ptr<db::Backend> conexao_;
};

}  // namespace

// What a helper process does: number rows in a loop, or hold the reservation until killed.
TEST(AjudanteDeReserva, Executa) {
    const char* caminho = std::getenv(kBancoDoAjudante);
    const char* tarefa = std::getenv(kTarefaDoAjudante);
    if (caminho == nullptr || tarefa == nullptr) {
        GTEST_SKIP() << "só como processo ajudante";
    }
    const std::string descricao = tarefa;
    const std::string indice = descricao.substr(descricao.find(':') + 1);
    const Alvo alvo =
        std::string(caminho).find(':') != std::string::npos ? Alvo::Servidor : Alvo::Embutido;
    BancoDeTeste banco(alvo, std::string(caminho));
    auto conexao = banco.conecta();
    if (descricao.starts_with(kSegurarTarefa)) {
        const auto reserva = conexao->reservarInclusao("CTEENV");
        std::ofstream(arquivoDeSinal(caminho, "reservado")) << "";
        std::this_thread::sleep_for(std::chrono::seconds(60));
        return;
    }
    esperaArquivo(arquivoDeSinal(caminho, "ir"));
    for (int i = 0; i < kInclusoesPorAjudante; ++i) {
        incluiNumerado(*conexao, indice);
    }
}

namespace {

// Several runs queue mail for different bills at the same moment: separate processes on the
// server; on the embedded engine, which opens the file for one process only, separate
// connections of one process.
TEST_P(ReservaInclusaoTest, ExecucoesSimultaneasTomamNumerosDistintosSemPerderLinhas) {
    if (GetParam() == Alvo::Servidor) {
        std::vector<pid_t> ajudantes;
        for (int i = 0; i < kAjudantes; ++i) {
            ajudantes.push_back(iniciaAjudante(kNumerarTarefa, i));
        }
        std::ofstream(arquivoDeSinal(banco_->caminho(), "ir")) << "";
        for (pid_t ajudante : ajudantes) {
            EXPECT_EQ(esperaFim(ajudante), 0);
        }
    } else {
        std::vector<std::thread> execucoes;
        for (int i = 0; i < kAjudantes; ++i) {
            execucoes.emplace_back([this, i] {
                try {
                    auto conexao = banco_->conecta();
                    for (int n = 0; n < kInclusoesPorAjudante; ++n) {
                        incluiNumerado(*conexao, std::to_string(i));
                    }
                } catch (const std::exception& falha) {
                    ADD_FAILURE() << falha.what();
                }
            });
        }
        for (std::thread& execucao : execucoes) {
            execucao.join();
        }
    }
    EXPECT_EQ(conta("SELECT COUNT(*) AS N FROM CTEENV"), kAjudantes * kInclusoesPorAjudante);
    EXPECT_EQ(conta("SELECT COUNT(DISTINCT CODIGO) AS N FROM CTEENV"),
              kAjudantes * kInclusoesPorAjudante);
    EXPECT_EQ(conta("SELECT MAX(CODIGO) AS N FROM CTEENV"), kAjudantes * kInclusoesPorAjudante);
}

// The reservation outlives the writes made under it, which are durable and seen at once;
// other writers of that table wait and are then told which table is busy.
TEST_P(ReservaInclusaoTest, OutrosGravadoresEsperamAteALiberacaoEOuvemQualTabela) {
    conexao_->execute("CREATE TABLE OUTRA (CODIGO INTEGER)");
    auto outra = banco_->conecta(std::chrono::seconds(1));
    {
        const auto reserva = conexao_->reservarInclusao("CTEENV");
        conexao_->execute("INSERT INTO CTEENV (CODIGO, CODIGO_CTE) VALUES (1, '000000101')");
        EXPECT_THROW(conexao_->execute("INSERT INTO CTEENV (CODIGO, CODIGO_CTE) VALUES (?, ?)",
                                       {std::int64_t{2}, std::string("longo demais")}),
                     db::Error);
        conexao_->execute("INSERT INTO OUTRA (CODIGO) VALUES (1)");

        auto linhas = outra->select("SELECT COUNT(*) AS N FROM CTEENV");
        ASSERT_TRUE(linhas->next());
        EXPECT_EQ(linhas->integer("N"), 1);
        try {
            outra->execute("INSERT INTO CTEENV (CODIGO) VALUES (9)");
            ADD_FAILURE() << "gravação aceita durante a reserva";
        } catch (const db::Error& erro) {
            const std::string texto = erro.what();
            EXPECT_NE(texto.find("em uso por outra execução ou programa após 1 s"),
                      std::string::npos)
                << texto;
            EXPECT_NE(texto.find("CTEENV"), std::string::npos) << texto;
        }
        try {
            outra->reservarInclusao("CTEENV");
            ADD_FAILURE() << "reserva dupla aceita";
        } catch (const db::Error& erro) {
            const std::string texto = erro.what();
            EXPECT_NE(texto.find("a tabela CTEENV continua em uso"), std::string::npos) << texto;
            EXPECT_NE(texto.find("nada foi gravado"), std::string::npos) << texto;
        }
        EXPECT_EQ(outra->execute("INSERT INTO OUTRA (CODIGO) VALUES (2)"), 1);
    }
    {
        const auto reserva = outra->reservarInclusao("CTEENV");
        EXPECT_EQ(outra->execute("INSERT INTO CTEENV (CODIGO) VALUES (2)"), 1);
    }
    EXPECT_EQ(conta("SELECT COUNT(*) AS N FROM CTEENV"), 2);
    EXPECT_EQ(conta("SELECT COUNT(*) AS N FROM OUTRA"), 2);
}

// A reservation taken inside another: letting the inner one go puts the outer one back, so
// the table it holds is still written under it, not by a stranger waiting on it.
TEST_P(ReservaInclusaoTest, ReservaDentroDeOutraDevolveAExterna) {
    conexao_->execute("CREATE TABLE OUTRA (CODIGO INTEGER)");
    auto outra = banco_->conecta(std::chrono::seconds(1));
    {
        const auto externa = conexao_->reservarInclusao("CTEENV");
        {
            const auto interna = conexao_->reservarInclusao("OUTRA");
            EXPECT_EQ(conexao_->execute("INSERT INTO OUTRA (CODIGO) VALUES (1)"), 1);
        }
        EXPECT_EQ(outra->execute("INSERT INTO OUTRA (CODIGO) VALUES (2)"), 1);
        EXPECT_EQ(conexao_->execute("INSERT INTO CTEENV (CODIGO) VALUES (1)"), 1);
        EXPECT_THROW(outra->execute("INSERT INTO CTEENV (CODIGO) VALUES (2)"), db::Error);
    }
    EXPECT_EQ(conta("SELECT COUNT(*) AS N FROM CTEENV"), 1);
    EXPECT_EQ(conta("SELECT COUNT(*) AS N FROM OUTRA"), 2);
}

// A run that dies holding the reservation leaves the table free for the next one.
TEST_P(ReservaInclusaoTest, ReservaDeProcessoQueMorreELiberada) {
    conexao_.reset();  // the embedded engine opens the file for one process only
    const pid_t ajudante = iniciaAjudante(kSegurarTarefa, 0);
    esperaArquivo(arquivoDeSinal(banco_->caminho(), "reservado"));
    ASSERT_TRUE(std::filesystem::exists(arquivoDeSinal(banco_->caminho(), "reservado")));
    kill(ajudante, SIGKILL);
    EXPECT_EQ(esperaFim(ajudante), -1);
    conexao_ = banco_->conecta(std::chrono::seconds(10));
    const auto inicio = std::chrono::steady_clock::now();
    incluiNumerado(*conexao_, "000000101");
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(5));
    EXPECT_EQ(conta("SELECT COUNT(*) AS N FROM CTEENV"), 1);
}

INSTANTIATE_TEST_SUITE_P(Alvos, ReservaInclusaoTest,
                         ::testing::Values(Alvo::Embutido, Alvo::Servidor),
                         [](const auto& alvo) { return firebird_testing::nomeDoAlvo(alvo.param); });

}  // namespace
