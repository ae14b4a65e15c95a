// The demo tables on Firebird: every column's type and width, the mail queue's text.
#include "db/firebird/demo_schema.h"

#include <gtest/gtest.h>

#include "test_database.h"

namespace {

using db::TipoCampo;

// Firebird's own field type codes in RDB$FIELDS.
int codigoDoTipo(TipoCampo tipo) {
    switch (tipo) {
        case TipoCampo::Texto:
            return 14;
        case TipoCampo::TextoVariavel:
            return 37;
        case TipoCampo::Real:
            return 27;
        case TipoCampo::Inteiro:
            return 7;
        case TipoCampo::Data:
            return 12;
        case TipoCampo::Numerico:
            break;
    }
    return -1;  // stored as SMALLINT, INTEGER or BIGINT by precision
}

class DemoSchemaTest : public ::testing::Test {
  protected:
    void SetUp() override {
        conexao_ = banco_.conecta();
        db::firebird::criaTabelasDemo(*conexao_);
    }

    firebird_testing::BancoDeTeste banco_{firebird_testing::Alvo::Embutido};
    std::unique_ptr<db::Backend> conexao_;
};

TEST_F(DemoSchemaTest, EveryColumnHasItsTypeAndWidth) {
    for (const auto& tabela : db::tabelasHost()) {
        auto colunas = conexao_->select(
            "SELECT RF.RDB$FIELD_NAME AS NOME, F.RDB$FIELD_TYPE AS TIPO, "
            "F.RDB$CHARACTER_LENGTH AS LARGURA, F.RDB$FIELD_PRECISION AS PRECISAO, "
            "F.RDB$FIELD_SCALE AS ESCALA FROM RDB$RELATION_FIELDS RF "
            "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
            "WHERE RF.RDB$RELATION_NAME = ? ORDER BY RF.RDB$FIELD_POSITION",
            {std::string(tabela.nome)});
        for (const auto& campo : tabela.campos) {
            SCOPED_TRACE(std::string(tabela.nome) + "." + std::string(campo.nome));
            ASSERT_TRUE(colunas->next());
            EXPECT_EQ(colunas->text("NOME").substr(0, campo.nome.size()), campo.nome);
            if (campo.tipo == TipoCampo::Numerico) {
                EXPECT_EQ(colunas->integer("PRECISAO"), campo.largura);
                EXPECT_EQ(colunas->integer("ESCALA"), -campo.decimais);
            } else {
                EXPECT_EQ(colunas->integer("TIPO"), codigoDoTipo(campo.tipo));
            }
            if (campo.tipo == TipoCampo::Texto || campo.tipo == TipoCampo::TextoVariavel) {
                EXPECT_EQ(colunas->integer("LARGURA"), campo.largura);
            }
        }
        EXPECT_FALSE(colunas->next()) << tabela.nome;
    }
}

TEST_F(DemoSchemaTest, MailQueueTakes600AccentedCharacters) {
    std::string enderecos;
    while (enderecos.size() < 600 * 2) {
        enderecos += "é";  // two bytes each
    }
    conexao_->execute(
        "INSERT INTO CTEENV (CODIGO, CODIGO_CTE, SERIE_CTE, CHAVE_CTE, EMAIL, STATUS) "
        "VALUES (?, ?, ?, ?, ?, ?)",
        {std::int64_t{1}, std::string("000000123"), std::string("001"), std::string(44, '3'),
         enderecos, std::string("N")});
    auto linha = conexao_->select("SELECT CODIGO, EMAIL FROM CTEENV WHERE STATUS = 'N'");
    ASSERT_TRUE(linha->next());
    EXPECT_EQ(linha->text("EMAIL"), enderecos);
    EXPECT_EQ(linha->integer("CODIGO"), 1);
}

}  // namespace
