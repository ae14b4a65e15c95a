// The host keeps SICTEREG's registration index in SIREGCTE.CDX beside the table: what we add
// must be found through it.

#include <gtest/gtest.h>

#include <filesystem>

#include "db/dbf/cdx_file.h"
#include "db/dbf/dbf_backend.h"
#include "db/dbf/table.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace db::dbf;

TEST(IndiceAvulso, InclusaoPorSqlAtualizaOSiregcteDoHost) {
    testing_support::PastaTemporaria pasta;
    const fs::path tabela = pasta.caminho() / "sictereg.dbf";
    const std::vector<FieldDescriptor> campos = {
        {"CODIGO_CTE", FieldType::Character, 0, 9, 0, 0},
        {"SERIE_CTE", FieldType::Character, 0, 3, 0, 0},
        {"CHAVE", FieldType::Character, 0, 44, 0, 0},
    };
    Table::create(tabela, campos, TableFormat::FoxPro2, platform::CodePage::Windows1252);
    const fs::path indice = pasta.caminho() / "siregcte.cdx";
    {
        const Table aberta = Table::open(tabela, OpenMode::ReadOnly);
        CdxFile::create(indice, aberta.fields(),
                        {{"SIREGCTE", "CODIGO_CTE+SERIE_CTE", "", false, false}},
                        [] { return static_cast<const RecordView*>(nullptr); });
    }

    DbfBackend banco({pasta.caminho(), pasta.caminho()});
    banco.execute("INSERT INTO SICTEREG (CODIGO_CTE, SERIE_CTE, CHAVE) VALUES (?, ?, ?)",
                  {std::string("000000123"), std::string("001"), std::string(44, '3')});

    const Table aberta = Table::open(tabela, OpenMode::ReadOnly);
    const CdxFile host(indice, aberta.fields(), CdxFile::Access::ReadOnly);
    EXPECT_TRUE(host.verify().empty());
    CdxCursor cursor = host.cursor("SIREGCTE");
    ASSERT_TRUE(cursor.seek("000000123001"));
    EXPECT_EQ(cursor.recordNumber(), 1u);
}

}  // namespace
