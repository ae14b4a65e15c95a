// Queuing a correction letter for the mailer: the queue made in CCe, the mark, failures.
#include "operations/fila_carta_correcao.h"

#include <gtest/gtest.h>

#include <fstream>

#include "db/dbf/table.h"
#include "support/temp_dir.h"
#include "ui/scripted/scripted_ui.h"

namespace {

namespace fs = std::filesystem;
using db::dbf::FieldDescriptor;
using db::dbf::FieldType;

// Exercises operations::GravarCCe against real DBF files in a temporary folder, reading the table
// back afterwards to see what was stored. The cases cover a queue that has to be created, a table
// that already exists with a STATUS column, and a folder that cannot be made. kCarta is the letter
// shared by all of them, and ScriptedUi collects the errors that would be shown to the user.
const records::CartaNaFila kCarta{"000000101", "001", std::string(44, '3'), "a@b.com.br;c@d.com.br",
                                  2};

// DBF character fields come back padded with blanks. For an all-blank text find_last_not_of gives
// npos, and npos + 1 wraps to 0, so the whole text is erased and the result is empty.
std::string semBrancosFinais(std::string texto) {
    texto.erase(texto.find_last_not_of(' ') + 1);
    return texto;
}

TEST(GravarCCe, CriaAFilaNaPastaECCeEEnfileiraEmCodSit) {
    testing_support::PastaTemporaria raiz;
    const fs::path pasta = raiz.caminho() / "CTE" / "XML" / "CCe";
    ui::ScriptedUi ui;
    // Nothing below the temporary root exists yet, so this call has to make the CTE/XML/CCe
    // folders as well as the table.
    ASSERT_TRUE(operations::GravarCCe(pasta, kCarta, ui)) << ::testing::PrintToString(ui.erros);
    // The second letter has no recipients and correction number 3. It must be appended to the
    // table the first call made, which the count of 2 below confirms.
    ASSERT_TRUE(
        operations::GravarCCe(pasta, {kCarta.codigo, kCarta.serie, kCarta.chave, "", 3}, ui));

    const db::dbf::Table fila =
        db::dbf::Table::open(pasta / "CCEENV.DBF", db::dbf::OpenMode::ReadOnly);
    ASSERT_EQ(fila.recordCount(), 2U);
    const db::dbf::Record primeira = fila.readRecord(1);
    EXPECT_EQ(semBrancosFinais(primeira.text("CODIGO_CC")), "000000101");
    EXPECT_EQ(semBrancosFinais(primeira.text("SERIE_CC")), "001");
    EXPECT_EQ(semBrancosFinais(primeira.text("CHAVE_CC")), kCarta.chave);
    EXPECT_EQ(semBrancosFinais(primeira.text("EMAIL")), kCarta.destinatarios);
    EXPECT_EQ(primeira.text("COD_SIT"), "N");
    EXPECT_EQ(primeira.integer("NRO_COR"), 2);
    EXPECT_EQ(fila.readRecord(2).integer("NRO_COR"), 3);
    // Fields are indexed from 0, so this is the fourth column. Moving columns in the created table
    // would make this check look at another field.
    EXPECT_EQ(fila.fields()[3].length, 600) << "the whole recipient list fits";
}

// The mailer of some installations made the table with STATUS: the mark goes there.
TEST(GravarCCe, TabelaComStatusRecebeAMarca) {
    testing_support::PastaTemporaria pasta;
    const auto texto = [](const char* nome, std::uint16_t largura) {
        return FieldDescriptor{nome, FieldType::Character, 0, largura, 0, 0};
    };
    // The table holds both COD_SIT and STATUS, so the test can tell which one receives the mark.
    // Its lower-case file name also differs from the CCEENV.DBF created above, so an existing
    // table has to be found whatever its case.
    db::dbf::Table::create(pasta.caminho() / "cceenv.dbf",
                           {texto("CODIGO_CC", 9), texto("SERIE_CC", 3), texto("CHAVE_CC", 44),
                            texto("EMAIL", 600), texto("COD_SIT", 1), texto("STATUS", 1),
                            FieldDescriptor{"NRO_COR", FieldType::Numeric, 0, 5, 0, 0}},
                           db::dbf::TableFormat::FoxPro2, platform::CodePage::Windows1252);
    ui::ScriptedUi ui;
    ASSERT_TRUE(operations::GravarCCe(pasta.caminho(), kCarta, ui));
    const db::dbf::Table fila =
        db::dbf::Table::open(pasta.caminho() / "cceenv.dbf", db::dbf::OpenMode::ReadOnly);
    ASSERT_EQ(fila.recordCount(), 1U);
    EXPECT_EQ(fila.readRecord(1).text("STATUS"), "N");
    // With STATUS present the mark is written only there, and COD_SIT stays blank.
    EXPECT_EQ(semBrancosFinais(fila.readRecord(1).text("COD_SIT")), "");
}

TEST(GravarCCe, PastaImpossivelAvisaComONomeDoArquivo) {
    testing_support::PastaTemporaria raiz;
    // A regular file takes the folder's name, so the folder cannot be created on any platform or
    // account.
    const fs::path ocupado = raiz.caminho() / "CCe";
    std::ofstream(ocupado) << "um arquivo onde a pasta deveria estar";
    ui::ScriptedUi ui;
    EXPECT_FALSE(operations::GravarCCe(ocupado, kCarta, ui));
    ASSERT_EQ(ui.erros.size(), 1U);
    // The single error must give the full path of the table, even though that table was never
    // created.
    EXPECT_NE(ui.erros.front().find((ocupado / "CCEENV.DBF").string()), std::string::npos)
        << ui.erros.front();
}

}  // namespace
