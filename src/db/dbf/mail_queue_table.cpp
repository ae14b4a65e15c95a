#include "db/dbf/mail_queue_table.h"

#include <optional>
#include <system_error>
#include <vector>

#include "db/backend.h"
#include "db/dbf/dbf_backend_table.h"
#include "db/dbf/sqlite_connection.h"
#include "db/dbf/widen_field.h"
#include "platform/paths.h"

namespace db::dbf {
namespace {

constexpr std::string_view kTableName = "CTEENV";
constexpr std::string_view kFileName = "CTEENV.DBF";

std::vector<FieldDescriptor> mailQueueFields() {
    const auto text = [](const char* name, std::uint16_t length) {
        return FieldDescriptor{name, FieldType::Character, 0, length, 0, 0};
    };
    return {
        FieldDescriptor{"CODIGO", FieldType::Numeric, 0, 9, 0, 0},
        text("CODIGO_CTE", 9),
        text("SERIE_CTE", 3),
        text("CHAVE_CTE", 44),
        text("EMAIL", kMailQueueEmailWidth),
        text("STATUS", 1),
    };
}

std::optional<std::filesystem::path> existingTable(const std::filesystem::path& companyFolder) {
    try {
        return dbfTablePath(DbfFolders{companyFolder, {}}, kTableName);
    } catch (const Error&) {
        return std::nullopt;
    }
}

// A table and index left half made would pass for a finished one on the next run.
void createTable(const std::filesystem::path& path) {
    bool created = false;
    try {
        Table::create(path, mailQueueFields(), TableFormat::FoxPro2,
                      platform::CodePage::Windows1252);
        created = true;
        createStructuralIndex(path, {CdxTagDefinition{"CODIGO", "CODIGO", "", false, false}});
    } catch (...) {
        if (created) {
            std::error_code ignored;
            std::filesystem::remove(structuralIndexPath(path), ignored);
            std::filesystem::remove(path, ignored);
        }
        throw;
    }
}

void widenEmail(const std::filesystem::path& path) {
    std::uint32_t width = 0;
    {
        const Table table = Table::open(path, OpenMode::ReadOnly);
        const auto email = table.fieldIndex("EMAIL");
        if (!email) {
            throw Error("A tabela " + path.string() + " não tem o campo EMAIL.");
        }
        width = table.fields()[*email].length;
    }
    if (width < kMailQueueEmailWidth) {
        widenCharacterField(path, "EMAIL", kMailQueueEmailWidth);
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

}  // namespace db::dbf
