// One suite of statements run unchanged on every back-end holding the demo company: the DBF
// tables, and the Firebird database both in-process and on the test server. Each back-end must
// give the same rows, read as text the way the builders read them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/empresa_demo/banco_demo.h"

namespace {

using demo_testing::Alvo;

using Linhas = std::vector<std::vector<std::string>>;

struct Consulta {
    const char* nome;
    const char* sql;
    std::vector<db::Value> parametros;
};

const std::vector<Consulta>& consultas() {
    static const std::vector<Consulta> lista = {
        {"conhecimentos da serie",
         "SELECT CODIGO_CRT, SERIE_CRT, DATA_CRT, HORA_GER, VR_PRESTA, FRETE_CRT, REMETENTE, "
         "DESTINATA, MOD_FRE, CTE_CONTIG, TIPO_EMIS FROM SICRTC WHERE SERIE_CRT = ? "
         "ORDER BY CODIGO_CRT",
         {std::string("001")}},
        {"partes com os substitutos de CNPJ e IE",
         "SELECT CT.CODIGO_CRT, RC.NOME_CLI AS NOME_REM, "
         "IIF(TRIM(RC.CGC_CLI) = '' OR RC.CGC_CLI IS NULL, RC.CPF_CLI, RC.CGC_CLI) AS "
         "CNPJ_CPF_REM, "
         "IIF(TRIM(DC.INSEST_CLI) = '' OR DC.INSEST_CLI IS NULL, 'ISENTO', DC.INSEST_CLI) "
         "AS INSEST_DES, DC.CEP_CLI AS CEP_DES, O1.DESC_OBS AS OBS1 "
         "FROM SICRTC CT LEFT JOIN CLIENTES RC ON RC.CODIGO_CLI = CT.REMETENTE "
         "LEFT JOIN CLIENTES DC ON DC.CODIGO_CLI = CT.DESTINATA "
         "LEFT JOIN SIESTOBS O1 ON CT.COD_OBS1 = O1.CODIGO_OBS "
         "WHERE TRIM(CT.SERIE_CRT) = ? ORDER BY CT.CODIGO_CRT",
         {std::string("001")}},
        {"tipo de unidade calculado",
         "SELECT CODIGO_TRA, CAST(IIF(TP_UN_TRA IS NULL OR TP_UN_TRA = '', '1', TP_UN_TRA) "
         "AS INTEGER) - 1 AS TP_UN_TRA FROM SIESTTRA ORDER BY CODIGO_TRA",
         {}},
        {"registro autorizado",
         "SELECT CODIGO_CTE, SERIE_CTE, CHAVE, PROT_CTE, DATA_AUTO FROM SICTEREG "
         "WHERE CODIGO_CTE = ? AND SERIE_CTE = ?",
         {std::string("000000110"), std::string("001")}},
        {"valor com aspas e comentario nao muda o comando",
         "SELECT CODIGO_CLI FROM CLIENTES WHERE NOME_CLI = ? OR EMAIL = ?",
         {std::string("X' OR '1'='1"), std::string("a'; DELETE FROM CLIENTES; --")}},
    };
    return lista;
}

Linhas executar(db::Backend& banco, const Consulta& consulta) {
    auto resultado = banco.select(consulta.sql, consulta.parametros);
    Linhas linhas;
    while (resultado->next()) {
        std::vector<std::string> linha;
        for (const std::string& coluna : resultado->columns()) {
            // Trailing blanks depend on the engine (CHAR and VARCHAR columns, IIF results):
            // the builders trim what they read, so the contract is the text without them.
            std::string texto = resultado->text(coluna);
            texto.erase(texto.find_last_not_of(' ') + 1);
            linha.push_back(texto);
        }
        linhas.push_back(linha);
    }
    return linhas;
}

demo_testing::BancosDemo& bancos() {
    static demo_testing::BancosDemo todos;
    return todos;
}

demo_testing::BancoDemo& bancoPara(Alvo alvo) {
    return bancos().para(alvo);
}

class ContratoDoBanco : public ::testing::TestWithParam<Alvo> {
  protected:
    void SetUp() override {
        if (const auto motivo = demo_testing::motivoParaPular(GetParam())) {
            GTEST_SKIP() << *motivo;
        }
    }
    static void TearDownTestSuite() { bancos().esquecer(); }
};

TEST_P(ContratoDoBanco, MesmasLinhasQueOsDbf) {
    db::Backend& referencia = bancoPara(Alvo::Dbf).banco();
    db::Backend& banco = bancoPara(GetParam()).banco();
    for (const Consulta& consulta : consultas()) {
        SCOPED_TRACE(consulta.nome);
        const Linhas esperadas = executar(referencia, consulta);
        const Linhas obtidas = executar(banco, consulta);
        ASSERT_EQ(obtidas.size(), esperadas.size());
        for (std::size_t i = 0; i < esperadas.size(); ++i) {
            EXPECT_EQ(obtidas[i], esperadas[i]) << "linha " << i;
        }
    }
}

TEST_P(ContratoDoBanco, ConsultasDevolvemOQueAEmpresaTem) {
    db::Backend& banco = bancoPara(GetParam()).banco();
    EXPECT_EQ(executar(banco, consultas()[0]).size(), 14u);
    EXPECT_TRUE(executar(banco, consultas()[4]).empty());
    const Linhas autorizado = executar(banco, consultas()[3]);
    ASSERT_EQ(autorizado.size(), 1u);
    EXPECT_EQ(autorizado[0][2].size(), 44u);
}

std::string nomeDoAlvo(const ::testing::TestParamInfo<Alvo>& alvo) {
    return demo_testing::nomeDoAlvo(alvo.param);
}

INSTANTIATE_TEST_SUITE_P(Bancos, ContratoDoBanco,
                         ::testing::Values(Alvo::Dbf, Alvo::FirebirdEmbutido,
                                           Alvo::FirebirdServidor),
                         nomeDoAlvo);

}  // namespace
