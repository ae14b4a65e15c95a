// The Firebird back-end, embedded and on the server: values, nulls, visibility, errors.
#include <gtest/gtest.h>

#include <cstdlib>

#include "db/backend.h"
#include "test_database.h"

using db::Date;
using db::Value;
using firebird_testing::Alvo;
using firebird_testing::BancoDeTeste;

namespace {

// Set while a death-test child re-runs a test: the database it must write into.
constexpr const char* kBancoDoProcessoPai = "QVCTE_TESTE_BANCO_DO_PAI";

constexpr const char* kTabela =
    "CREATE TABLE MOVIMENTO (CODIGO CHAR(9), SERIE CHAR(3), NOME VARCHAR(100), "
    "VALOR NUMERIC(15,2), QTDE INTEGER, GRANDE BIGINT, TAXA DOUBLE PRECISION, FATOR FLOAT, "
    "EMISSAO DATE, MOMENTO TIMESTAMP, TEXTO BLOB SUB_TYPE TEXT)";

class FirebirdBackendTest : public ::testing::TestWithParam<Alvo> {
  protected:
    void SetUp() override {
        if (GetParam() == Alvo::Servidor && !firebird_testing::servidorDeTeste()) {
            GTEST_SKIP() << "sem servidor de teste: rode sob scripts/firebird-server run";
        }
        if (const char* doPai = std::getenv(kBancoDoProcessoPai)) {
            banco_ = std::make_unique<BancoDeTeste>(GetParam(), std::string(doPai));
            return;
        }
        banco_ = std::make_unique<BancoDeTeste>(GetParam());
        conexao_ = banco_->conecta();
        conexao_->execute(kTabela);
    }

    std::int64_t insere(const std::string& codigo, const std::string& serie,
                        const Value& nome = std::string("x")) {
        return conexao_->execute("INSERT INTO MOVIMENTO (CODIGO, SERIE, NOME) VALUES (?, ?, ?)",
                                 {codigo, serie, nome});
    }

    std::int64_t conta(const std::string& sql, const std::vector<Value>& parametros = {}) {
        auto linhas = conexao_->select(sql, parametros);
        EXPECT_TRUE(linhas->next());
        return linhas->integer("N");
    }

    std::unique_ptr<BancoDeTeste> banco_;
    std::unique_ptr<db::Backend> conexao_;
};

TEST_P(FirebirdBackendTest, EveryParameterTypeRoundTrips) {
    const std::string texto(20000, 'z');  // longer than the segments it is read in
    conexao_->execute(
        "INSERT INTO MOVIMENTO (CODIGO, SERIE, NOME, VALOR, QTDE, GRANDE, TAXA, FATOR, "
        "EMISSAO, MOMENTO, TEXTO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {std::string("000000123"), std::string("çã"), std::string("Ação São Paulo – € ñ"), 1234.5,
         std::int64_t{42}, std::int64_t{9007199254740993}, 0.1, 0.65, Date{2024, 2, 29},
         Date{2023, 12, 31}, texto});

    auto linha = conexao_->select("SELECT * FROM MOVIMENTO WHERE CODIGO = ? AND EMISSAO = ?",
                                  {std::string("000000123"), Date{2024, 2, 29}});
    ASSERT_TRUE(linha->next());
    EXPECT_EQ(linha->text("CODIGO"), "000000123");
    EXPECT_EQ(linha->integer("CODIGO"), 123);
    EXPECT_EQ(linha->text("SERIE"), "çã ");  // CHAR(3) keeps its blank, in characters
    EXPECT_EQ(linha->text("NOME"), "Ação São Paulo – € ñ");
    EXPECT_EQ(linha->text("VALOR"), "1234,5");
    EXPECT_EQ(linha->real("VALOR"), 1234.5);
    EXPECT_EQ(linha->integer("VALOR"), 1235);
    EXPECT_EQ(linha->integer("QTDE"), 42);
    EXPECT_EQ(linha->integer("GRANDE"), 9007199254740993);
    EXPECT_EQ(linha->real("TAXA"), 0.1);
    EXPECT_EQ(linha->real("FATOR"), 0.65);
    EXPECT_EQ(linha->date("EMISSAO"), (Date{2024, 2, 29}));
    EXPECT_EQ(linha->text("EMISSAO"), "29/02/2024");
    EXPECT_EQ(linha->date("MOMENTO"), (Date{2023, 12, 31}));
    EXPECT_EQ(linha->text("TEXTO"), texto);
    EXPECT_FALSE(linha->next());
}

TEST_P(FirebirdBackendTest, StatementShapedValuesAreStoredVerbatim) {
    const std::string valores[] = {
        "'; DROP TABLE MOVIMENTO; --", "000123' OR '1'='1", "/* x */ 1", "\"X\"", "a;b", "'",
    };
    for (const std::string& valor : valores) {
        ASSERT_EQ(insere(valor.substr(0, 9), "';-", valor), 1) << valor;
    }
    for (const std::string& valor : valores) {
        SCOPED_TRACE(valor);
        auto linha = conexao_->select("SELECT CODIGO, NOME FROM MOVIMENTO WHERE NOME = ?", {valor});
        ASSERT_TRUE(linha->next());
        EXPECT_EQ(linha->text("NOME"), valor);
        EXPECT_FALSE(linha->next());
    }
    EXPECT_EQ(conta("SELECT COUNT(*) AS N FROM MOVIMENTO WHERE SERIE = ?", {std::string("';-")}),
              std::size(valores));
}

TEST_P(FirebirdBackendTest, NullReadsAsEmptyZeroAndNoDate) {
    insere("1", "001", Value{});
    auto linha = conexao_->select("SELECT NOME, VALOR, QTDE, FATOR, EMISSAO, TEXTO FROM MOVIMENTO");
    ASSERT_TRUE(linha->next());
    for (const char* coluna : {"NOME", "VALOR", "QTDE", "FATOR", "EMISSAO", "TEXTO"}) {
        SCOPED_TRACE(coluna);
        EXPECT_TRUE(linha->isNull(coluna));
        EXPECT_EQ(linha->text(coluna), "");
        EXPECT_EQ(linha->integer(coluna), 0);
        EXPECT_EQ(linha->real(coluna), 0.0);
        EXPECT_EQ(linha->date(coluna), std::nullopt);
    }
    EXPECT_EQ(
        conta("SELECT COUNT(*) AS N FROM MOVIMENTO WHERE NOME IS NULL AND ? IS NULL", {Value{}}),
        1);
}

TEST_P(FirebirdBackendTest, ColumnsAreFoundWhateverTheirCase) {
    insere("7", "001");
    auto linha = conexao_->select("SELECT CODIGO AS \"Codigo_Misto\", serie FROM MOVIMENTO");
    ASSERT_TRUE(linha->next());
    EXPECT_EQ(linha->text("codigo_misto"), "7        ");
    EXPECT_EQ(linha->text("CODIGO_MISTO"), "7        ");
    EXPECT_EQ(linha->text("Serie"), "001");
    EXPECT_EQ(linha->columns(), (std::vector<std::string>{"Codigo_Misto", "SERIE"}));
    try {
        linha->text("NAO_HA");
        FAIL() << "coluna inexistente aceita";
    } catch (const db::Error& erro) {
        EXPECT_NE(std::string(erro.what()).find("NAO_HA"), std::string::npos) << erro.what();
    }
}

TEST_P(FirebirdBackendTest, ExecuteCountsTheRowsItChanged) {
    insere("1", "001");
    insere("2", "001");
    insere("3", "002");
    EXPECT_EQ(conexao_->execute("UPDATE MOVIMENTO SET NOME = ? WHERE SERIE = ?",
                                {std::string("novo"), std::string("001")}),
              2);
    EXPECT_EQ(conexao_->execute("UPDATE MOVIMENTO SET NOME = ? WHERE SERIE = ?",
                                {std::string("novo"), std::string("999")}),
              0);
}

TEST_P(FirebirdBackendTest, WritesAreVisibleToAnotherConnectionAtOnce) {
    auto outra = banco_->conecta();  // opened before the write
    insere("000000555", "001");
    auto linha =
        outra->select("SELECT CODIGO FROM MOVIMENTO WHERE SERIE = ?", {std::string("001")});
    ASSERT_TRUE(linha->next());
    EXPECT_EQ(linha->text("CODIGO"), "000000555");
}

// The program can be ended at any moment: a write must survive a process that exits right
// after it, without closing anything.
TEST_P(FirebirdBackendTest, WriteSurvivesAnAbruptEndOfTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    setenv(kBancoDoProcessoPai, banco_->caminho().c_str(), 0);
    conexao_.reset();  // the embedded engine holds a file it has open for itself alone
    EXPECT_EXIT(
        {
            auto conexao = banco_->conecta();
            conexao->execute("INSERT INTO MOVIMENTO (CODIGO, SERIE) VALUES (?, ?)",
                             {std::string("000000777"), std::string("001")});
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    unsetenv(kBancoDoProcessoPai);
    conexao_ = banco_->conecta();
    EXPECT_EQ(
        conta("SELECT COUNT(*) AS N FROM MOVIMENTO WHERE CODIGO = ?", {std::string("000000777")}),
        1);
}

TEST_P(FirebirdBackendTest, FailuresCarryTheServerMessageAndTheDatabase) {
    try {
        conexao_->select("SELECT * FROM NAO_EXISTE");
        FAIL() << "consulta inválida aceita";
    } catch (const db::Error& erro) {
        std::string texto = erro.what();
        EXPECT_NE(texto.find("Table unknown"), std::string::npos) << texto;
        EXPECT_NE(texto.find("NAO_EXISTE"), std::string::npos) << texto;
        EXPECT_NE(texto.find(banco_->caminho()), std::string::npos) << texto;
    }
    // A failed write leaves nothing behind and the connection usable.
    EXPECT_THROW(conexao_->execute("INSERT INTO MOVIMENTO (SERIE) VALUES (?)",
                                   {std::string("longo demais")}),
                 db::Error);
    EXPECT_EQ(conta("SELECT COUNT(*) AS N FROM MOVIMENTO"), 0);
}

TEST_P(FirebirdBackendTest, BadParametersAreRefusedBeforeRunning) {
    EXPECT_THROW(conexao_->execute("INSERT INTO MOVIMENTO (CODIGO, SERIE) VALUES (?, ?)",
                                   {std::string("1")}),
                 db::Error);
    EXPECT_THROW(
        conexao_->execute("INSERT INTO MOVIMENTO (EMISSAO) VALUES (?)", {Date{2023, 2, 29}}),
        db::Error);
    EXPECT_EQ(conta("SELECT COUNT(*) AS N FROM MOVIMENTO"), 0);
}

TEST_P(FirebirdBackendTest, TableVerbsAreNotOffered) {
    try {
        conexao_->openTable("SICRTC");
        FAIL() << "openTable aceito";
    } catch (const db::Error& erro) {
        EXPECT_STREQ(erro.what(), "Operação de tabela não disponível no Firebird");
    }
}

INSTANTIATE_TEST_SUITE_P(, FirebirdBackendTest, ::testing::Values(Alvo::Embutido, Alvo::Servidor),
                         [](const auto& alvo) { return firebird_testing::nomeDoAlvo(alvo.param); });

}  // namespace
