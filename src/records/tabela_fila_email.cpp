// Creates the mail queue table CTEENV when missing and widens its EMAIL column.
#include "records/tabela_fila_email.h"

#include <optional>
#include <system_error>
#include <vector>

#include "db/backend.h"
#include "db/dbf/dbf_backend_table.h"
#include "db/dbf/sqlite_connection.h"
#include "db/dbf/widen_field.h"
#include "platform/paths.h"

namespace records {
namespace {

constexpr std::string_view kTableName = "CTEENV";
constexpr std::string_view kFileName = "CTEENV.DBF";

std::vector<db::dbf::FieldDescriptor> mailQueueFields() {
    const auto text = [](const char* name, std::uint16_t length) {
        return db::dbf::FieldDescriptor{name, db::dbf::FieldType::Character, 0, length, 0, 0};
    };
    return {
        db::dbf::FieldDescriptor{"CODIGO", db::dbf::FieldType::Numeric, 0, 9, 0, 0},
        text("CODIGO_CTE", 9),
        text("SERIE_CTE", 3),
        text("CHAVE_CTE", 44),
        text("EMAIL", kMailQueueEmailWidth),
        text("STATUS", 1),
    };
}

std::optional<std::filesystem::path> existingTable(const std::filesystem::path& companyFolder) {
    try {
        return db::dbf::dbfTablePath(db::dbf::DbfFolders{companyFolder, {}}, kTableName);
    } catch (const db::Error&) {
        return std::nullopt;
    }
}

// A table and index left half made would pass for a finished one on the next run.
void createTable(const std::filesystem::path& path) {
    bool created = false;
    try {
        db::dbf::Table::create(path, mailQueueFields(), db::dbf::TableFormat::FoxPro2,
                               platform::CodePage::Windows1252);
        created = true;
        db::dbf::createStructuralIndex(
            path, {db::dbf::CdxTagDefinition{"CODIGO", "CODIGO", "", false, false}});
    } catch (...) {
        if (created) {
            std::error_code ignored;
            std::filesystem::remove(db::dbf::structuralIndexPath(path), ignored);
            std::filesystem::remove(path, ignored);
        }
        throw;
    }
}

void widenEmail(const std::filesystem::path& path) {
    std::uint32_t width = 0;
    {
        const db::dbf::Table table = db::dbf::Table::open(path, db::dbf::OpenMode::ReadOnly);
        const auto email = table.fieldIndex("EMAIL");
        if (!email) {
            throw db::Error("A tabela " + path.string() + " não tem o campo EMAIL.");
        }
        width = table.fields()[*email].length;
    }
    if (width < kMailQueueEmailWidth) {
        db::dbf::widenCharacterField(path, "EMAIL", kMailQueueEmailWidth);
    }
}

}  // namespace

MailQueuePreparation prepareMailQueueTable(const std::filesystem::path& companyFolder) {
    MailQueuePreparation outcome;
    const std::string folder = (companyFolder / "CTE").string() + "/";
    if (const auto path = existingTable(companyFolder)) {
        try {
            widenEmail(*path);
        } catch (const std::exception& error) {
            outcome.conversionError = kMailQueueConversionMessage;
            outcome.cause = error.what();
        }
        return outcome;
    }
    try {
        platform::createFolders(folder);
        createTable(platform::resolvePath(folder) / kFileName);
    } catch (const std::exception& error) {
        outcome.cause = error.what();
        outcome.creationError =
            "Erro na criação do arquivo " + folder + std::string(kFileName) + "!!";
    }
    return outcome;
}

}  // namespace records
