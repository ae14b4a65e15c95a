// The demo installation on DBF tables, read back by independent Debian readers and by our
// own SQL over the tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "db/dbf/dbf_backend.h"
#include "db/dbf/dbf_test_support.h"
#include "cte-tool/empresa_demo/empresa_demo.h"
#include "cte-tool/empresa_demo/instalacao_dbf.h"

namespace {

namespace fs = std::filesystem;
using db::dbf::test::TempFolder;

// Sets the size of the shared installation. The expected strings below repeat its effects as
// literals: "500\n" for the bills in SICRTC and "50\n" for the clients, so a change here means
// changing those too.
constexpr std::size_t kLinhas = 500;

// Prints the row count, then the requested fields (trimmed) of the rows whose key fields
// ("A+B", each trimmed and joined) equal the wanted value.
constexpr const char* kLeitura = R"(
import dbf, sys
path, field, wanted = sys.argv[1:4]
fields = sys.argv[4:]
table = dbf.Table(path)
table.open(mode=dbf.READ_ONLY)
print(len(table))
for record in table:
    if ''.join(str(record[f.lower()]).strip() for f in field.split('+')) == wanted:
        print('|'.join(str(record[f.lower()]).strip() for f in fields))
table.close()
)";

// One installation is written for the whole suite and its tests share it, so a test here must
// leave the tables as it found them. The test that appends records sits in another suite and makes
// its own folder for that reason.
class DemoDbfTest : public ::testing::Test {
  protected:
    // GoogleTest runs this once, before the first test of the suite, so the rows are written a
    // single time however many tests read them.
    static void SetUpTestSuite() {
        pasta_ = new TempFolder();
        demo::gravaInstalacaoDbf(pasta_->path(), demo::EmpresaDemo(kLinhas));
    }
    static void TearDownTestSuite() { delete pasta_; }

    static fs::path raiz() { return pasta_->path(); }
    // The company's own tables live here, while shared ones such as SICEP and IMPCP sit one level
    // up in QV. The back-end is therefore given both folders.
    static fs::path empresa() { return raiz() / "QV" / "FIRMA01"; }

    // What python3-dbf reads: the count line, then one line per matching row.
    static std::string leitura(const fs::path& tabela, const std::string& campo,
                               const std::string& valor, const std::vector<std::string>& campos) {
        // The order is fixed by the script: it unpacks path, field and wanted from its first three
        // arguments and takes whatever follows as the fields to print.
        std::vector<std::string> argumentos{tabela.string(), campo, valor};
        argumentos.insert(argumentos.end(), campos.begin(), campos.end());
        const auto lido = db::dbf::test::runPython(*pasta_, kLeitura, argumentos);
        // EXPECT is needed here because ASSERT returns void from the enclosing function, and this
        // one returns a string. On failure the Python output is shown and the caller's comparison
        // fails as well.
        EXPECT_EQ(lido.exitCode, 0) << lido.output;
        return lido.output;
    }

  private:
    // Static because the suite hooks are static and GoogleTest builds a new fixture object for
    // each test.
    static TempFolder* pasta_;
};
TempFolder* DemoDbfTest::pasta_ = nullptr;

// One table to read, one key to look for and the exact text the script must print.
struct CasoLeitura {
    const char* tabela;  // relative to the root
    // A field name, or several joined by "+". With "CODIGO_CRT+SERIE_CRT" the script joins the
    // trimmed values 000108 and 001 and compares the result with "000108001".
    const char* campo;
    const char* valor;
    std::vector<std::string> campos;
    // The first line counts all rows of the table, not the matches. SIFATURA shows the difference:
    // "4" is followed by three lines, as one of its rows does not have TIPO_REG 9.
    const char* esperado;
};

TEST_F(DemoDbfTest, PythonDbfReadsTheTablesAndTheirValues) {
    // The values follow Python's own formatting, so an amount prints as 5800.0 and an empty due
    // date as None. The instalments of 000102 show where the odd cent goes: 412.33 + 412.33 +
    // 412.34 = 1237.00, with the last one taking it. The same dates and amounts must appear in
    // both SIFATURA and NFFAT.
    const CasoLeitura casos[] = {
        {"QV/SICEP.DBF",
         "COCEP",
         "13010",
         {"ESTADO", "COMUNICIPI", "NOMUNICIPI"},
         "12\nSP|3509502|Campinas\n"},
        {"QV/IMPCP.DBF", "CODIGO", "1050113", {"ALIQNAC"}, "2\n12.45\n"},
        {"QV/FIRMA01/DADOSSIS.DBF",
         "UF",
         "SP",
         {"END", "CEP", "NREST_EMP"},
         "1\nRUA BARÃO DE JAGUARA|13010-100|3500000000000000000012345\n"},
        {"QV/FIRMA01/CLIENTES.DBF",
         "CODIGO_CLI",
         "000009",
         {"CEP_CLI", "PAIS_CLI", "NOME_CLI"},
         "50\n99999-999|0639|IMPORTADORA DEL PLATA S.A.\n"},
        {"QV/FIRMA01/SICRTC.DBF",
         "CODIGO_CRT+SERIE_CRT",
         "000108001",
         {"SERIE_CRT", "MOD_FRE", "TPSERV", "CEP_ORIG", "CEP_DEST", "VR_PRESTA", "R_VPIS"},
         "500\n001|67|6|13010-100|80010-000|5800.0|37.7\n"},
        {"QV/FIRMA01/SICRTC.DBF",
         "CODIGO_CRT+SERIE_CRT",
         "000102001",
         {"FAT_CONS", "FRETE_CRT", "CDFIS_CRT", "MODELO_NF", "DTEM_NF"},
         "500\nD|1|6.353|55|2026-12-10\n"},
        {"QV/FIRMA01/SIFATURA.DBF",
         "TIPO_REG",
         "9",
         {"NUMFAT", "VENCTO", "VALOR"},
         "4\n000102/1|2027-01-10|412.33\n000102/2|2027-02-09|412.33\n"
         "000102/3|2027-03-11|412.34\n"},
        {"QV/FIRMA01/NFFAT.DBF",
         "NOTAFISCAL",
         "000102",
         {"VENCTO3", "VALOR3", "VENCTO4"},
         "1\n2027-03-11|412.34|None\n"},
    };
    for (const CasoLeitura& caso : casos) {
        // EXPECT lets the remaining tables be checked after one differs, and the table name tells
        // which one did.
        EXPECT_EQ(leitura(raiz() / caso.tabela, caso.campo, caso.valor, caso.campos), caso.esperado)
            << caso.tabela;
    }
}

TEST_F(DemoDbfTest, IndexDumpListsEveryBillInKeyOrder) {
    // Walks the SICODCRT tag with an outside program, so the index is judged by a reader that
    // shares no code with the writer. Each output line is a key, a blank and a record number.
    const auto lido = db::dbf::test::runProcess(
        {"/usr/bin/index_dump", "--type=char", (empresa() / "SICRTC.CDX").string(), "SICODCRT"});
    ASSERT_EQ(lido.exitCode, 0) << lido.output;
    std::istringstream linhas(lido.output);
    std::string linha;
    std::string anterior;
    std::size_t contagem = 0;
    while (std::getline(linhas, linha)) {
        // Cuts at the last blank, so "000110001 10" gives "000110001" and a key that held blanks
        // itself would stay whole.
        const std::string chave = linha.substr(0, linha.rfind(' '));
        // Strictly less, so a repeated key fails as well as one out of order. The first key is
        // compared with an empty string, which any non-empty key passes.
        EXPECT_LT(anterior, chave);
        anterior = chave;
        ++contagem;
    }
    // Ordered keys alone would not reveal a missing one. Together with the strict order, this
    // count shows 500 distinct keys.
    EXPECT_EQ(contagem, kLinhas);
    // Ties a key to its record: bill 000110 of series 001 must point at record 10.
    EXPECT_NE(lido.output.find("000110001 10\n"), std::string::npos);
}

TEST_F(DemoDbfTest, BillOfLadingJoinRunsOverTheTables) {
    db::dbf::DbfBackend banco(db::dbf::DbfFolders{empresa(), raiz() / "QV"});
    // The left joins keep the bill even when a partner row is missing. The carrier codes are
    // compared as integers, so different zero padding on the two sides does not matter. The
    // registration stores a nine-digit number, hence '000' || '000110' = '000000110'. CTEENV is
    // given by its bare name although its file lies in the CTE subfolder.
    auto linhas = banco.select(
        "SELECT CT.CODIGO_CRT, RC.NOME_CLI AS NOME_REM, DC.CEP_CLI AS CEP_DES, "
        "EN.NOME_CLI AS NOME_ENT, TR.PLACA_TRA AS PLACA, O2.DESC_OBS AS OBS2, "
        "CPG.PARC_CPG, R.PROT_CTE, E.STATUS "
        "FROM SICRTC CT "
        "LEFT JOIN SIESTCPG CPG ON CPG.CODIGO_CPG = CT.COD_PAG "
        "LEFT JOIN CLIENTES RC ON RC.CODIGO_CLI = CT.REMETENTE "
        "LEFT JOIN CLIENTES DC ON DC.CODIGO_CLI = CT.DESTINATA "
        "LEFT JOIN CLIENTES EN ON EN.CODIGO_CLI = CT.CODCLI_ENT "
        "LEFT JOIN SIESTTRA TR ON CAST(TR.CODIGO_TRA AS INTEGER) = CAST(CT.COD_TRANS AS INTEGER) "
        "LEFT JOIN SIESTOBS O2 ON CT.COD_OBS2 = O2.CODIGO_OBS "
        "LEFT JOIN SICTEREG R ON R.CODIGO_CTE = '000' || CT.CODIGO_CRT "
        "AND R.SERIE_CTE = CT.SERIE_CRT "
        "LEFT JOIN CTEENV E ON E.CODIGO_CTE = R.CODIGO_CTE "
        "WHERE CT.CODIGO_CRT = ? AND TRIM(CT.SERIE_CRT) = ?",
        {std::string("000110"), std::string("001")});
    ASSERT_TRUE(linhas->next());
    // rfind with position 0 tests for a prefix, so whatever follows the name in the field, such as
    // padding, is accepted.
    EXPECT_EQ(linhas->text("NOME_REM").rfind("INDÚSTRIA METALÚRGICA PAULISTA LTDA", 0), 0u);
    EXPECT_EQ(linhas->text("CEP_DES"), "50010-000");
    EXPECT_EQ(linhas->text("PLACA"), "BRA-2E19");
    EXPECT_EQ(linhas->integer("PARC_CPG"), 1);
    EXPECT_EQ(linhas->text("PROT_CTE"), "135260004567891");
    EXPECT_EQ(linhas->text("STATUS"), "N");
    // Each join must match at most one row here. A second match in any of them would repeat the
    // bill and fail this line.
    EXPECT_FALSE(linhas->next());
}

// The host keeps writing into the tables we made: their indexes must take it.
TEST(DemoDbfWriteTest, TablesTakeAppendsWithTheirIndexKept) {
    // A folder of its own, since this test changes the tables and the suite above counts on its
    // shared ones staying the same.
    const TempFolder pasta;
    demo::gravaInstalacaoDbf(pasta.path(), demo::EmpresaDemo());
    const fs::path empresa = pasta.path() / "QV" / "FIRMA01";
    {
        // The inner block ends the life of the back-end and its open table before index_dump reads
        // the index file from outside.
        db::dbf::DbfBackend banco(db::dbf::DbfFolders{empresa, pasta.path() / "QV"});
        auto registro = banco.openTable("SICTEREG");
        // The order matters: append starts the new record, setField fills it and post comes last,
        // before the record is looked up.
        registro->append();
        registro->setField("NO_REG", std::int64_t{2});
        registro->setField("CODIGO_CTE", std::string("000000101"));
        registro->setField("SERIE_CTE", std::string("001"));
        registro->post();
        // Finds the record through the open table first, by the same two values that make up the
        // SIREGCTE key.
        ASSERT_TRUE(registro->locate({"CODIGO_CTE", "SERIE_CTE"},
                                     {std::string("000000101"), std::string("001")}));
        // text() hands back the numeric field as it is stored, right-aligned to ten characters:
        // nine blanks and the digit.
        EXPECT_EQ(registro->text("NO_REG"), "         2");
    }
    const auto lido = db::dbf::test::runProcess(
        {"/usr/bin/index_dump", "--type=char", (empresa / "SICTEREG.CDX").string(), "SIREGCTE"});
    ASSERT_EQ(lido.exitCode, 0) << lido.output;
    // The dump is in key order, not in record order: 000000101001 is smaller than 000000110001, so
    // the appended record 2 comes before record 1. An index left untouched by the append would
    // list record 1 alone.
    EXPECT_EQ(lido.output, "000000101001 2\n000000110001 1\n");
}

TEST_F(DemoDbfTest, SettingsFilesSelectDbfAndLeaveTheCertificateToBeChosen) {
    std::ifstream qvtalp(raiz() / "QV" / "QVTALP.ini");
    std::stringstream lido;
    lido << qvtalp.rdbuf();
    // Compares the whole file, so the CRLF line ends count and an extra key or section would fail.
    EXPECT_EQ(lido.str(), "[GERAL]\r\nBDCS=0\r\n");
    EXPECT_TRUE(fs::exists(empresa() / "VeroviRI.ini"));
    EXPECT_TRUE(fs::exists(empresa() / "CTE" / "CTEENV.DBF"));
    // The correction letters have a table of their own two folders below CTE, and the path is
    // case-sensitive on Linux, including the small "e" in CCe.
    EXPECT_TRUE(fs::exists(empresa() / "CTE" / "XML" / "CCe" / "CCEENV.DBF"));
}

TEST_F(DemoDbfTest, AnExistingInstallationIsNeverOverwritten) {
    const fs::path tabela = empresa() / "SICRTC.DBF";
    // Keeps the bytes from before the attempt, so that a refusal raised after the table was
    // already touched would still be noticed.
    const auto antes = db::dbf::test::readFile(tabela);
    EXPECT_THROW(demo::gravaInstalacaoDbf(raiz(), demo::EmpresaDemo()), db::Error);
    EXPECT_EQ(db::dbf::test::readFile(tabela), antes);
}

}  // namespace
