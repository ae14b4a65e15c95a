// The correction letters' rows on each back-end: DBF writes the items before the answer and
// then the authorisation, Firebird only the authorised letter; the numbering of letters and
// records; the clients' cities. DBF rows are read back by python3-dbf and the key index by
// index_dump.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "operations/cidades_clientes.h"
#include "records/banco/empresa_teste.h"
#include "records/cartas_correcao.h"

namespace {

using operations_teste::Alvo;

const std::string kChave = "31261223456789000195570010000001011876543215";

records::CartaParaGravar carta(int nroCor) {
    return {"000101",
            "001",
            kChave,
            nroCor,
            {{"ide", "natOp", "PRESTACAO DE SERVICO", 0},
             {"compl", "xObs", std::string(480, 'x') + " & <fim>", 3}}};
}

const records::AutorizacaoCarta kAutorizacao{"131260000000123", {2026, 12, 14}, "10:11:12", 135};

class RegistroCartaTest : public operations_teste::TesteEmpresa {
  protected:
    // The letter as the program writes it once the authority registered it.
    void gravarAutorizada(int nroCor) {
        if (empresa_->dbf()) {
            records::gravarItensPendentes(banco(), carta(nroCor),
                                          records::ultimoRegistroCarta(banco()) + 1);
            records::registrarAutorizacaoCarta(banco(), kChave, nroCor, kAutorizacao);
        } else {
            records::inserirCartaAutorizada(banco(), carta(nroCor), kAutorizacao, "000001");
        }
    }
};

TEST_P(RegistroCartaTest, CartaAutorizadaENumeracao) {
    EXPECT_EQ(records::proximaCorrecao(banco(), kChave), 1);
    gravarAutorizada(1);
    gravarAutorizada(2);
    EXPECT_EQ(records::proximaCorrecao(banco(), kChave), 3);
    EXPECT_EQ(records::proximaCorrecao(banco(), std::string(44, '9')), 1);

    const std::vector<records::ItemRegistrado> itens = records::itensRegistrados(banco(), kChave);
    ASSERT_EQ(itens.size(), 4U);
    for (const records::ItemRegistrado& item : itens) {
        EXPECT_EQ(item.protocolo, kAutorizacao.protocolo);
        EXPECT_EQ(item.dataAutorizacao, kAutorizacao.data);
    }
    // Firebird rows of one letter share the bill's NO_REG: no order among them.
    EXPECT_TRUE(std::any_of(itens.begin(), itens.end(), [](const auto& i) {
        return i.item == carta(1).itens[1];
    })) << "the long value with its ampersand and brackets, as written";
    if (empresa_->dbf()) {
        EXPECT_EQ(records::ultimoRegistroCarta(banco()), 4);
        EXPECT_EQ(itens.back().noReg, 4);
        empresa_->fecharDbf();
        const std::string linhas =
            operations_teste::lerComPython(empresa_->empresa() / "SICRTCCE.DBF", "clp");
        EXPECT_NE(linhas.find("\"prot_aut\": \"131260000000123\""), std::string::npos) << linhas;
        EXPECT_NE(linhas.find("\"dt_aut\": \"2026-12-14\""), std::string::npos) << linhas;
        EXPECT_NE(linhas.find("\"hora_aut\": \"10:11:12\""), std::string::npos) << linhas;
        EXPECT_NE(linhas.find("\"no_it_alt\": 3"), std::string::npos) << linhas;
        // The host finds the letters by key through the table's index.
        EXPECT_EQ(operations_teste::indexDump(empresa_->empresa() / "SICRTCCE.CDX", "SICCECHV"),
                  kChave + " 1\n" + kChave + " 2\n" + kChave + " 3\n" + kChave + " 4\n");
        return;
    }
    auto usuario = banco().select("SELECT DISTINCT USUARIO, STATUS FROM SICRTCCE");
    ASSERT_TRUE(usuario->next());
    EXPECT_EQ(usuario->text("USUARIO").substr(0, 6), "000001");
    EXPECT_EQ(usuario->integer("STATUS"), 135);
    EXPECT_FALSE(usuario->next());
}

TEST_P(RegistroCartaTest, PendentesSemAutorizacaoAteORegistro) {
    if (!empresa_->dbf()) {
        GTEST_SKIP() << "only the DBF back-end keeps a letter before the answer";
    }
    records::gravarItensPendentes(banco(), carta(1), 1);
    records::gravarItensPendentes(banco(), carta(2), 3);
    records::registrarAutorizacaoCarta(banco(), kChave, 2, kAutorizacao);
    const std::vector<records::ItemRegistrado> itens = records::itensRegistrados(banco(), kChave);
    ASSERT_EQ(itens.size(), 4U);
    EXPECT_FALSE(itens[0].dataAutorizacao);
    EXPECT_FALSE(itens[1].dataAutorizacao);
    EXPECT_EQ(itens[0].protocolo, "");
    EXPECT_TRUE(itens[2].dataAutorizacao);
    EXPECT_TRUE(itens[3].dataAutorizacao);
}

// A row the table refuses takes back the rows of the letter already written: on DBF the
// second record number no longer fits NO_REG, on Firebird the second group does not fit
// GRUPO_ALT.
TEST_P(RegistroCartaTest, CartaRecusadaNaoFicaPelaMetade) {
    if (empresa_->dbf()) {
        EXPECT_THROW(records::gravarItensPendentes(banco(), carta(1), 999'999'999'999'999),
                     db::Error);
    } else {
        records::CartaParaGravar recusada = carta(1);
        recusada.itens.back().grupo = std::string(60, 'g');
        EXPECT_THROW(records::inserirCartaAutorizada(banco(), recusada, kAutorizacao, "000001"),
                     db::Error);
    }
    EXPECT_TRUE(records::itensRegistrados(banco(), kChave).empty());
    EXPECT_EQ(records::proximaCorrecao(banco(), kChave), 1);
    if (empresa_->dbf()) {
        empresa_->fecharDbf();
        // Taken back as xBase does: the record is marked deleted.
        EXPECT_EQ(operations_teste::lerComPython(empresa_->empresa() / "SICRTCCE.DBF", "clp"), "");
    }
}

TEST_P(RegistroCartaTest, CidadesDistintasEmMaiusculas) {
    banco().execute(
        "INSERT INTO CLIENTES (CODIGO_CLI, NOME_CLI, CIDADE_CLI) VALUES ('900001', 'A', "
        "'são josé dos campos')");
    banco().execute(
        "INSERT INTO CLIENTES (CODIGO_CLI, NOME_CLI, CIDADE_CLI) VALUES ('900002', 'B', "
        "'  SÃO JOSÉ DOS CAMPOS ')");
    banco().execute(
        "INSERT INTO CLIENTES (CODIGO_CLI, NOME_CLI, CIDADE_CLI) VALUES ('900003', 'C', ' ')");
    const std::vector<std::string> cidades = operations::cidadesDosClientes(banco());
    EXPECT_EQ(std::count(cidades.begin(), cidades.end(), "SÃO JOSÉ DOS CAMPOS"), 1);
    EXPECT_TRUE(std::is_sorted(cidades.begin(), cidades.end()));
    EXPECT_TRUE(std::adjacent_find(cidades.begin(), cidades.end()) == cidades.end());
    for (const std::string& cidade : cidades) {
        EXPECT_FALSE(cidade.empty());
        EXPECT_TRUE(std::none_of(cidade.begin(), cidade.end(), [](char c) {
            return c >= 'a' && c <= 'z';
        })) << cidade;
    }
}

TEST_P(RegistroCartaTest, SemRegistroNaoHaAutorizacao) {
    EXPECT_FALSE(records::lerAutorizacaoDaCarta(banco(), "000101", "001").has_value());
}

INSTANTIATE_TEST_SUITE_P(Bancos, RegistroCartaTest,
                         ::testing::ValuesIn(operations_teste::todosOsAlvos()),
                         [](const auto& alvo) { return demo_testing::nomeDoAlvo(alvo.param); });

}  // namespace
