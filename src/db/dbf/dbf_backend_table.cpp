// Opens a table with its structural index so every write keeps the host's index current.
#include "db/dbf/dbf_backend_table.h"

#include <fcntl.h>

#include <array>
#include <cctype>
#include <optional>

#include <fmt/format.h>

#include "db/backend.h"
#include "db/dbf/byte_range_lock.h"
#include "db/dbf/file_handle.h"
#include "db/dbf/table_header.h"
#include "db/tables.h"
#include "platform/paths.h"

namespace db::dbf {
namespace {

constexpr std::size_t kTableFlagsOffset = 28;

void markStructuralIndex(const std::filesystem::path& tablePath) {
    FileHandle file = openFile(tablePath, O_RDWR);
    if (!lockByte(file.get(), kHeaderLockOffset, kDefaultLockTimeout)) {
        throw Error(
            fmt::format("A tabela {} está bloqueada por outro usuário.", tablePath.string()));
    }
    ByteLock headerLock(file.get(), kHeaderLockOffset);
    std::array<std::uint8_t, 1> flags{};
    readExactly(file.get(), kTableFlagsOffset, flags, tablePath);
    flags[0] |= kFlagStructuralIndex;
    writeExactly(file.get(), kTableFlagsOffset, flags, tablePath);
    syncData(file.get(), tablePath);
}

}  // namespace

std::filesystem::path structuralIndexPath(const std::filesystem::path& tablePath) {
    // A new index follows the case of the table's own extension, as FoxPro names them.
    const std::string extension = tablePath.extension().string();
    const bool upper =
        !extension.empty() && std::isupper(static_cast<unsigned char>(extension.back()));
    std::filesystem::path index = tablePath;
    index.replace_extension(upper ? ".CDX" : ".cdx");
    return platform::resolvePath(index.string());
}

IndexedTable IndexedTable::open(const std::filesystem::path& path, OpenMode mode) {
    IndexedTable opened = openWithIndexes(path, mode);
    // A write cut short by a crash left its index marked: rebuilt before anyone trusts it.
    if (opened.table_.hasInterruptedIndex()) {
        if (mode == OpenMode::ReadWrite) {
            opened.table_.rebuildInterruptedIndexes();
        } else {
            openWithIndexes(path, OpenMode::ReadWrite).table_.rebuildInterruptedIndexes();
            return openWithIndexes(path, mode);
        }
    }
    return opened;
}

IndexedTable IndexedTable::openWithIndexes(const std::filesystem::path& path, OpenMode mode) {
    Table table = Table::open(path, mode);
    const CdxFile::Access access =
        mode == OpenMode::ReadWrite ? CdxFile::Access::ReadWrite : CdxFile::Access::ReadOnly;
    const CdxFile* structural = nullptr;
    if (table.hasStructuralIndex()) {
        const std::filesystem::path indexPath = structuralIndexPath(path);
        std::error_code error;
        if (!std::filesystem::is_regular_file(indexPath, error)) {
            throw Error(fmt::format("O índice {} da tabela {} não foi encontrado.",
                                    indexPath.string(), path.string()));
        }
        auto index = std::make_unique<CdxFile>(indexPath, table.fields(), access);
        structural = index.get();
        table.attachIndex(std::move(index));
    }
    // Separate index files the host keeps for this table are maintained, not used for lookups.
    if (const db::TabelaHost* host = db::tabelaDoArquivo(path.stem().string())) {
        for (const std::string_view arquivo : host->indicesAvulsos) {
            const std::filesystem::path indexPath =
                platform::resolvePath((path.parent_path() / arquivo).string());
            std::error_code error;
            if (std::filesystem::is_regular_file(indexPath, error)) {
                table.attachIndex(std::make_unique<CdxFile>(indexPath, table.fields(), access));
            }
        }
    }
    return IndexedTable(std::move(table), structural);
}

void createStructuralIndex(const std::filesystem::path& tablePath,
                           const std::vector<CdxTagDefinition>& tags) {
    {
        const Table table = Table::open(tablePath, OpenMode::ReadOnly);
        std::uint32_t next = 1;
        std::optional<Record> current;
        RecordView view;
        CdxFile::create(structuralIndexPath(tablePath), table.fields(), tags,
                        [&]() -> const RecordView* {
                            if (next > table.recordCount()) {
                                return nullptr;
                            }
                            current.emplace(table.readRecord(next++));
                            view = current->view();
                            return &view;
                        });
    }
    markStructuralIndex(tablePath);
}

}  // namespace db::dbf
