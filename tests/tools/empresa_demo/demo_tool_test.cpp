// cte-tool empresa-demo and dbf run as the support staff run them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "db/dbf/dbf_test_support.h"
#include "db/firebird/conexao.h"

namespace {

namespace fs = std::filesystem;
using db::dbf::test::runProcess;

// The built program itself is run, so it has to be in the build folder before these tests start.
// QV_BINARY_DIR comes from the build settings.
const std::string kFerramenta = std::string(QV_BINARY_DIR) + "/QV/CTE/cte-tool";

TEST(DemoToolTest, WritesTheCompanyAndSeeksThroughItsTags) {
    const db::dbf::test::TempFolder pasta;
    const auto criada =
        runProcess({kFerramenta, "empresa-demo", pasta.path().string(), "--linhas", "400"});
    // ASSERT, because the later commands all read what this one writes.
    ASSERT_EQ(criada.exitCode, 0) << criada.output;
    EXPECT_NE(criada.output.find("SICRTC: 400 registro(s)"), std::string::npos) << criada.output;
    // The number of clients follows the number of bills: 400 give 40 here, as 500 give 50 in the
    // DBF reading tests.
    EXPECT_NE(criada.output.find("CLIENTES: 40 registro(s)"), std::string::npos);

    const std::string sicrtc = (pasta.path() / "QV" / "FIRMA01" / "SICRTC.DBF").string();
    const auto estrutura = runProcess({kFerramenta, "dbf", "estrutura", sicrtc});
    ASSERT_EQ(estrutura.exitCode, 0) << estrutura.output;
    EXPECT_NE(estrutura.output.find("Registros: 400\n"), std::string::npos);
    // The columns are name, type, width and decimals, so the text also pins the spacing of the
    // listing.
    EXPECT_NE(estrutura.output.find("FRETE_CRT   N          1        0\n"), std::string::npos);
    EXPECT_NE(estrutura.output.find("SIDATCRT   DTOS(DATA_CRT)\n"), std::string::npos);

    // The key is typed as the tag stores it, number and series joined: 000108 and 001.
    const auto achado = runProcess({kFerramenta, "dbf", "buscar", sicrtc, "SICODCRT", "000108001"});
    ASSERT_EQ(achado.exitCode, 0) << achado.output;
    // The leading line break ties the 8 to the start of a line; without it, record 18 or 108 would
    // match too. Record 8 holds 000108 because the numbering begins at 000101.
    EXPECT_NE(achado.output.find("\n8 | 000108 | 001 | 20261211 |"), std::string::npos)
        << achado.output;

    const std::string cteenv = (pasta.path() / "QV" / "FIRMA01" / "CTE" / "CTEENV.DBF").string();
    // Another table and another tag, with the short key "1"; it must lead to the row of 000000110.
    const auto numerico = runProcess({kFerramenta, "dbf", "buscar", cteenv, "CODIGO", "1"});
    EXPECT_EQ(numerico.exitCode, 0) << numerico.output;
    EXPECT_NE(numerico.output.find("000000110"), std::string::npos);

    const auto ausente = runProcess({kFerramenta, "dbf", "buscar", sicrtc, "SICODCRT", "999999"});
    // A key that is not found gives exit code 1, apart from the 2 used for a wrong call, so a
    // script can tell them apart.
    EXPECT_EQ(ausente.exitCode, 1) << ausente.output;

    const auto listados = runProcess({kFerramenta, "dbf", "listar", sicrtc, "--limite", "3"});
    ASSERT_EQ(listados.exitCode, 0);
    // Three records and one heading line make four line breaks.
    EXPECT_EQ(std::count(listados.output.begin(), listados.output.end(), '\n'), 4);
}

TEST(DemoToolTest, AlsoWritesTheFirebirdDatabase) {
    const db::dbf::test::TempFolder pasta;
    const std::string banco = (pasta.path() / "DEMO.fdb").string();
    // The root is still required with --firebird: the option adds the database to the DBF
    // installation and does not replace it.
    const auto criada =
        runProcess({kFerramenta, "empresa-demo", pasta.path().string(), "--firebird", banco});
    ASSERT_EQ(criada.exitCode, 0) << criada.output;
    EXPECT_NE(criada.output.find("Banco Firebird criado em " + banco), std::string::npos);
    const auto conexao = db::firebird::configuraConexaoBD(banco, db::firebird::kUsuarioPadrao, "");
    // Reads the new database through the program's own connection. Counting by series and MOD_FRE
    // also shows that the columns were filled, which a plain count of the rows would not.
    auto contagem =
        conexao->select("SELECT COUNT(*) AS N FROM SICRTC WHERE SERIE_CRT = ? AND MOD_FRE = ?",
                        {std::string("001"), std::string("67")});
    ASSERT_TRUE(contagem->next());
    EXPECT_EQ(contagem->integer("N"), 1);
}

TEST(DemoToolTest, RefusesARootThatAlreadyHoldsAnInstallation) {
    const db::dbf::test::TempFolder pasta;
    // The folder QV is created empty: its mere presence is enough for a refusal, with no table in
    // it.
    fs::create_directories(pasta.path() / "QV");
    const auto recusada = runProcess({kFerramenta, "empresa-demo", pasta.path().string()});
    // The call was well formed, so the refusal is 1 and not the 2 of the usage text.
    EXPECT_EQ(recusada.exitCode, 1);
    EXPECT_NE(recusada.output.find("já existe"), std::string::npos) << recusada.output;
}

TEST(DemoToolTest, WrongCallsShowTheUsage) {
    // The three calls lack the root, give a count that is not a number, and name an option without
    // its value.
    for (const std::vector<std::string>& chamada :
         std::vector<std::vector<std::string>>{{"empresa-demo"},
                                               {"empresa-demo", "/tmp/x", "--linhas", "muitas"},
                                               {"empresa-demo", "/tmp/x", "--firebird"}}) {
        // runProcess takes the program as the first element, so the arguments under test are added
        // behind it.
        std::vector<std::string> argumentos{kFerramenta};
        argumentos.insert(argumentos.end(), chamada.begin(), chamada.end());
        const auto resultado = runProcess(argumentos);
        EXPECT_EQ(resultado.exitCode, 2) << resultado.output;
        EXPECT_NE(resultado.output.find("Uso: cte-tool empresa-demo"), std::string::npos);
    }
}

}  // namespace
