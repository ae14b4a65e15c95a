// A double click in the ERP, three times over: simultaneous runs of operation 1 on one bill
// against the local authority. One of them sends and records; the others wait for it and find
// the bill authorised, or are told it is being processed. Never two records of one CT-e.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "integration/teste_varer2.h"
#include "run/bloqueio_conhecimento.h"
#include "support/run_program.h"

namespace {

using platform::trim;
using testing_support::BaseDemo;

class ExecucoesSimultaneas : public testing_support::TesteVarer2 {
  protected:
    std::vector<std::string> colunas(const std::string& sql, const std::string& coluna) const {
        auto linhas = banco()->select(sql);
        std::vector<std::string> valores;
        while (linhas->next()) {
            valores.push_back(trim(linhas->text(coluna)));
        }
        return valores;
    }
};

TEST_P(ExecucoesSimultaneas, TresEnviosDoMesmoConhecimentoDeixamUmRegistroEUmaLinhaNaFila) {
    // Another bill first, so the counters have something to differ from.
    executar("1", "000102");
    std::vector<std::string> saidas(3);
    std::vector<std::thread> execucoes;
    for (std::size_t i = 0; i < saidas.size(); ++i) {
        execucoes.emplace_back([&, i] { saidas[i] = executar("1", "000101"); });
    }
    for (std::thread& execucao : execucoes) {
        execucao.join();
    }
    const auto situacao =
        colunas("SELECT SITUAC_CTE FROM SICRTC WHERE CODIGO_CRT = '000101'", "SITUAC_CTE");
    ASSERT_EQ(situacao.size(), 1u);
    EXPECT_EQ(situacao.front(), "A") << saidas[0] << saidas[1] << saidas[2];
    EXPECT_EQ(colunas("SELECT CHAVE FROM SICTEREG WHERE CODIGO_CTE = '000000101'", "CHAVE").size(),
              1u);
    EXPECT_EQ(colunas("SELECT CODIGO FROM CTEENV WHERE CODIGO_CTE = '000000101'", "CODIGO").size(),
              1u);
    // Counters distinct across every row the runs left.
    const auto codigos = colunas("SELECT CODIGO FROM CTEENV", "CODIGO");
    EXPECT_EQ(std::set<std::string>(codigos.begin(), codigos.end()).size(), codigos.size());
    if (dbf()) {
        const auto registros = colunas("SELECT NO_REG FROM SICTEREG", "NO_REG");
        EXPECT_EQ(std::set<std::string>(registros.begin(), registros.end()).size(),
                  registros.size());
        const auto lotes = colunas("SELECT LOTE FROM SICTEREG", "LOTE");
        EXPECT_EQ(std::set<std::string>(lotes.begin(), lotes.end()).size(), lotes.size());
    }
    // The authority saw the CT-e authorised once: no run was refused as a duplicate.
    for (const std::string& saida : saidas) {
        EXPECT_EQ(saida.find("Duplicidade"), std::string::npos) << saida;
    }
}

// Two clerks send different bills at the same moment: both are recorded, each with its own
// mail queue number. (The embedded engine opens the database for one process only.)
TEST_P(ExecucoesSimultaneas, ConhecimentosDiferentesAoMesmoTempoTomamCodigosDistintos) {
    if (GetParam() == BaseDemo::Firebird) {
        GTEST_SKIP() << "o Firebird embutido abre o banco para um processo por vez";
    }
    const std::vector<std::string> numeros = {"000101", "000102"};
    const std::size_t registrosAntes = colunas("SELECT CHAVE FROM SICTEREG", "CHAVE").size();
    const std::size_t filaAntes = colunas("SELECT CODIGO FROM CTEENV", "CODIGO").size();
    std::vector<std::string> saidas(numeros.size());
    std::vector<std::thread> execucoes;
    for (std::size_t i = 0; i < numeros.size(); ++i) {
        execucoes.emplace_back([&, i] { saidas[i] = executar("1", numeros[i]); });
    }
    for (std::thread& execucao : execucoes) {
        execucao.join();
    }
    const auto autorizados =
        colunas("SELECT CODIGO_CRT FROM SICRTC WHERE SITUAC_CTE = 'A'", "CODIGO_CRT");
    for (std::size_t i = 0; i < numeros.size(); ++i) {
        EXPECT_NE(std::find(autorizados.begin(), autorizados.end(), numeros[i]), autorizados.end())
            << saidas[i];
    }
    EXPECT_EQ(colunas("SELECT CHAVE FROM SICTEREG", "CHAVE").size(),
              registrosAntes + numeros.size());
    const auto codigos = colunas("SELECT CODIGO FROM CTEENV", "CODIGO");
    EXPECT_EQ(codigos.size(), filaAntes + numeros.size());
    EXPECT_EQ(std::set<std::string>(codigos.begin(), codigos.end()).size(), codigos.size());
}

// A lot send leaves out a bill another run is working on, and sends the rest.
TEST_P(ExecucoesSimultaneas, LoteDeixaDeForaOConhecimentoEmProcessamento) {
    const auto outraExecucao = run::BloqueioConhecimento::adquirir(
        pastaEmpresa().string() + "/", "000102", "001", std::chrono::milliseconds::zero());
    ASSERT_TRUE(outraExecucao.ativo());
    // Held by this test process while the lot runs in another, as a run on 000102 would be.
    const std::string saida = executar("18", "000101", {"--respostas=N"}, "101\n102\n001\n2\n");
    EXPECT_TRUE(contem(saida, " - 000102 - 001 : Em processamento por outra execução do programa"))
        << saida;
    EXPECT_TRUE(contem(saida, " - 000101 - 001 : Autorizado")) << saida;
    EXPECT_NE(colunas("SELECT SITUAC_CTE FROM SICRTC WHERE CODIGO_CRT = '000102'", "SITUAC_CTE"),
              std::vector<std::string>{"A"});
    EXPECT_TRUE(
        colunas("SELECT CHAVE FROM SICTEREG WHERE CODIGO_CTE = '000000102'", "CHAVE").empty());
}

INSTANTIATE_TEST_SUITE_P(Bases, ExecucoesSimultaneas,
                         ::testing::Values(BaseDemo::Dbf, BaseDemo::Firebird,
                                           BaseDemo::FirebirdServidor),
                         testing_support::nomeDaBase);

}  // namespace
