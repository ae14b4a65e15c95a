// Connecting to Firebird: clear failures, no password shown, environment password first.
#include <gtest/gtest.h>

#include <cstdlib>

#include "db/firebird/conexao.h"
#include "test_database.h"

namespace {

using db::firebird::configuraConexaoBD;

std::string falhaAoConectar(const std::string& caminho, const std::string& senha) {
    try {
        configuraConexaoBD(caminho, db::firebird::kUsuarioPadrao, senha);
    } catch (const db::Error& erro) {
        return erro.what();
    }
    ADD_FAILURE() << "conectou a " << caminho;
    return {};
}

TEST(FirebirdConnectionTest, UnreachableServerGivesTheServerMessage) {
    // Port 1 on loopback: nothing listens there, the refusal is immediate.
    std::string caminho = "127.0.0.1/1:/dados/EMPRESA.fdb";
    std::string falha = falhaAoConectar(caminho, "qualquer");
    EXPECT_NE(falha.find("Unable to complete network request"), std::string::npos) << falha;
    EXPECT_NE(falha.find(caminho), std::string::npos) << falha;
    EXPECT_EQ(db::firebird::mensagemErroConexao(falha),
              "Erro ao conectar ao Banco de Dados! Erro: " + falha);
}

TEST(FirebirdConnectionTest, MissingLocalFileIsNamed) {
    std::string caminho = "/nao/existe/EMPRESA.fdb";
    std::string falha = falhaAoConectar(caminho, "");
    EXPECT_NE(falha.find(caminho), std::string::npos) << falha;
}

TEST(FirebirdConnectionTest, WrongPasswordIsRefusedWithoutShowingIt) {
    auto servidor = firebird_testing::servidorDeTeste();
    if (!servidor) {
        GTEST_SKIP() << "sem servidor de teste: rode sob scripts/firebird-server run";
    }
    firebird_testing::BancoDeTeste banco(firebird_testing::Alvo::Servidor);
    const std::string senhaErrada = "Errada-" + servidor->senha;
    std::string falha = falhaAoConectar(banco.caminho(), senhaErrada);
    EXPECT_NE(falha.find("user name and password are not defined"), std::string::npos) << falha;
    EXPECT_EQ(falha.find(senhaErrada), std::string::npos) << falha;
    EXPECT_EQ(falha.find(servidor->senha), std::string::npos) << falha;
}

TEST(FirebirdConnectionTest, EnvironmentPasswordWinsOverTheIniFile) {
    unsetenv(db::firebird::kVariavelSenha);
    EXPECT_EQ(db::firebird::senhaConfigurada("do-ini"), "do-ini");
    setenv(db::firebird::kVariavelSenha, "do-ambiente", 1);
    EXPECT_EQ(db::firebird::senhaConfigurada("do-ini"), "do-ambiente");
    unsetenv(db::firebird::kVariavelSenha);
}

}  // namespace
