// One open .dbf with its memo file: record reads, locks and the writes of record editors.
#include "db/dbf/table_file.h"

#include <fcntl.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <optional>
#include <system_error>

#include <fmt/format.h>

#include "db/backend.h"
#include "db/dbf/append_reservation.h"
#include "db/dbf/byte_order.h"
#include "db/dbf/byte_range_lock.h"
#include "db/dbf/field_codec.h"
#include "db/dbf/language_driver.h"

namespace db::dbf {
namespace {

std::optional<std::filesystem::path> findIgnoringCase(const std::filesystem::path& wanted) {
    std::error_code error;
    if (std::filesystem::exists(wanted, error)) {
        return wanted;
    }
    const std::filesystem::path folder =
        wanted.has_parent_path() ? wanted.parent_path() : std::filesystem::path(".");
    const std::string name = wanted.filename().string();
    std::optional<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string candidate = entry.path().filename().string();
        // Name order keeps the choice stable when two spellings exist.
        if (platform::equalsIgnoringCase(candidate, name) &&
            (!found || candidate < found->filename().string())) {
            found = entry.path();
        }
    }
    return found;
}

std::string memoExtension(const std::filesystem::path& tablePath, MemoFormat format) {
    const std::string extension = tablePath.extension().string();
    const bool upper = std::any_of(extension.begin(), extension.end(), [](char c) {
        return std::isupper(static_cast<unsigned char>(c));
    });
    const std::string name = format == MemoFormat::FoxPro ? ".fpt" : ".dbt";
    if (!upper) {
        return name;
    }
    std::string result;
    for (char c : name) {
        result += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return result;
}

constexpr std::uint8_t kFieldAutoIncrement = 0x08;

std::optional<MemoFormat> memoFormatFor(const TableHeader& header,
                                        const std::filesystem::path& tablePath) {
    if (!header.hasMemoFields()) {
        return std::nullopt;
    }
    if (header.version == 0x83) {
        return MemoFormat::DBase3;
    }
    if (header.version == 0xF5 || header.visualFoxPro()) {
        return MemoFormat::FoxPro;
    }
    // A plain 0x03 header with memo fields says nothing: go by the file that is there.
    return findIgnoringCase(memoPathFor(tablePath, MemoFormat::FoxPro)) ? MemoFormat::FoxPro
                                                                        : MemoFormat::DBase3;
}

}  // namespace

std::filesystem::path memoPathFor(const std::filesystem::path& tablePath, MemoFormat format) {
    std::filesystem::path wanted = tablePath;
    wanted.replace_extension(memoExtension(tablePath, format));
    return findIgnoringCase(wanted).value_or(wanted);
}

TableFile::TableFile(std::filesystem::path path, FileHandle file, TableHeader header, bool writable)
    : path_(std::move(path)),
      file_(std::move(file)),
      header_(std::move(header)),
      writable_(writable),
      codePage_(codePageForLanguageDriver(header_.languageDriver)) {}

TableHeader readTableHeader(int fd, const std::filesystem::path& path) {
    const std::uint64_t size = fileSize(fd, path);
    if (size < kHeaderPrefixSize) {
        throw Error(
            fmt::format("A tabela {} está danificada: cabeçalho incompleto.", path.string()));
    }
    std::vector<std::uint8_t> bytes(kHeaderPrefixSize);
    readExactly(fd, 0, bytes, path);
    const std::uint16_t headerLength = storedHeaderLength(bytes);
    if (headerLength > size) {
        throw Error(
            fmt::format("A tabela {} está danificada: cabeçalho incompleto.", path.string()));
    }
    bytes.resize(std::max<std::size_t>(headerLength, kHeaderPrefixSize));
    readExactly(fd, 0, bytes, path);
    return parseTableHeader(bytes, path.string());
}

std::unique_ptr<TableFile> TableFile::open(const std::filesystem::path& path, OpenMode mode) {
    const bool writable = mode == OpenMode::ReadWrite;
    FileHandle file = openFile(path, writable ? O_RDWR : O_RDONLY);
    TableHeader header = readTableHeader(file.get(), path);
    std::unique_ptr<TableFile> table(
        new TableFile(path, std::move(file), std::move(header), writable));
    table->openMemo();
    return table;
}

void TableFile::openMemo() {
    const auto format = memoFormatFor(header_, path_);
    if (!format) {
        return;
    }
    const std::filesystem::path memoPath = memoPathFor(path_, *format);
    if (!std::filesystem::exists(memoPath)) {
        throw Error(fmt::format("O arquivo de memorando {} da tabela {} não foi encontrado.",
                                memoPath.string(), path_.string()));
    }
    memo_ = MemoFile::open(memoPath, *format, writable_);
}

std::unique_ptr<TableFile> TableFile::create(const std::filesystem::path& path,
                                             const std::vector<FieldDescriptor>& fields,
                                             TableFormat format, platform::CodePage codePage) {
    TableHeader header = newTableHeader(fields, format, codePage, path.string());
    std::vector<std::uint8_t> bytes = serializeTableHeader(header);
    bytes.push_back(kEndOfFile);
    std::optional<std::filesystem::path> memoPath;
    if (header.hasMemoFields()) {
        const MemoFormat memoFormat =
            format == TableFormat::DBase3 ? MemoFormat::DBase3 : MemoFormat::FoxPro;
        memoPath = memoPathFor(path, memoFormat);
        MemoFile::create(*memoPath, memoFormat);
    }
    try {
        FileHandle file = openFile(path, O_WRONLY | O_CREAT | O_EXCL);
        try {
            writeExactly(file.get(), 0, bytes, path);
            syncData(file.get(), path);
        } catch (...) {
            std::filesystem::remove(path);
            throw;
        }
        syncFolder(path.parent_path());
    } catch (...) {
        if (memoPath) {
            std::filesystem::remove(*memoPath);
        }
        throw;
    }
    return open(path, OpenMode::ReadWrite);
}

std::optional<std::size_t> TableFile::findField(std::string_view name) const {
    return dbf::findField(header_.fields, name);
}

const FieldDescriptor& TableFile::field(std::string_view name) const {
    if (const auto index = findField(name)) {
        return header_.fields[*index];
    }
    throw Error(fmt::format("O campo {} não existe na tabela {}.", name, path_.string()));
}

std::uint32_t TableFile::storedRecordCount() const {
    std::uint8_t count[4];
    readExactly(file_.get(), kRecordCountOffset, count, path_);
    return readLittleEndian(count, 4);
}

std::uint32_t TableFile::recordCount() const {
    const std::uint32_t stored = storedRecordCount();
    return std::min(stored, header_.recordsInFile(fileSize(file_.get(), path_)));
}

std::vector<std::uint8_t> TableFile::readRecordBytes(std::uint32_t recordNumber) const {
    // Rows are never taken away while the table is shared, so the header is read again only
    // for a record past the last count seen: a scan costs one read per record.
    if (recordNumber > knownRecordCount_) {
        knownRecordCount_ = recordCount();
    }
    if (recordNumber < 1 || recordNumber > knownRecordCount_) {
        throw Error(fmt::format("O registro {} não existe na tabela {} ({} registros).",
                                recordNumber, path_.string(), knownRecordCount_));
    }
    std::vector<std::uint8_t> bytes(header_.recordLength);
    readExactly(file_.get(),
                header_.headerLength + std::uint64_t{recordNumber - 1} * header_.recordLength,
                bytes, path_);
    return bytes;
}

RecordView TableFile::view(std::span<const std::uint8_t> bytes, std::uint32_t recordNumber) const {
    return RecordView{&header_.fields, bytes, recordNumber, codePage_};
}

std::string TableFile::readMemo(std::span<const std::uint8_t> pointer) const {
    const auto block = decodeMemoBlock(pointer);
    if (!block) {
        throw Error(fmt::format("A tabela {} está danificada: ponteiro de memorando inválido.",
                                path_.string()));
    }
    if (*block == 0) {
        return {};
    }
    if (!memo_) {
        throw Error(fmt::format("A tabela {} não tem arquivo de memorando.", path_.string()));
    }
    return memo_->read(*block);
}

std::uint32_t TableFile::writeMemo(std::string_view data) {
    if (!memo_) {
        throw Error(fmt::format("A tabela {} não tem arquivo de memorando.", path_.string()));
    }
    return memo_->write(data, lockWait());
}

void TableFile::attachIndex(std::unique_ptr<IndexMaintainer> index) {
    indexes_.push_back(std::move(index));
}

void TableFile::lockRecord(std::uint32_t recordNumber) {
    if (lockedRecords_.count(recordNumber) != 0) {
        throw Error(fmt::format("O registro {} da tabela {} já está em edição.", recordNumber,
                                path_.string()));
    }
    if (!lockByte(file_.get(), recordLockOffset(recordNumber), lockWait())) {
        throw Error(fmt::format("Registro {} da tabela {} está bloqueado por outro usuário.",
                                recordNumber, path_.string()));
    }
    lockedRecords_.insert(recordNumber);
}

void TableFile::unlockRecord(std::uint32_t recordNumber) {
    if (lockedRecords_.erase(recordNumber) != 0) {
        unlockByte(file_.get(), recordLockOffset(recordNumber));
    }
}

void TableFile::checkRowCount(std::uint32_t storedCount, std::uint64_t size) const {
    const std::uint32_t held = header_.recordsInFile(size);
    if (storedCount > held) {
        throw Error(fmt::format(
            "A tabela {} está danificada: o cabeçalho indica {} registros, mas o arquivo contém "
            "{}. Nenhuma alteração foi gravada.",
            path_.string(), storedCount, held));
    }
}

void TableFile::checkWritable() const {
    if (!writable_) {
        throw Error(fmt::format("A tabela {} foi aberta somente para leitura.", path_.string()));
    }
    // The count before the size: another program's append grows the file before it counts the
    // row, so read in this order a sound table never looks short.
    const std::uint32_t count = storedRecordCount();
    checkRowCount(count, fileSize(file_.get(), path_));
    for (const auto& index : indexes_) {
        try {
            index->checkWritable();
        } catch (const Error&) {
            throw;
        } catch (const std::exception& error) {
            throw Error(
                fmt::format("A tabela {} não pode ser alterada: {}", path_.string(), error.what()));
        }
    }
}

// The indexes of one write: each locked, checked and marked before the table changes; the
// marks go only once every index holds the change, so a write cut short anywhere leaves them
// for the next open to rebuild.
class TableFile::IndexChanges {
  public:
    explicit IndexChanges(const TableFile& table) : table_(table) {
        for (const auto& index : table_.indexes_) {
            try {
                index->beginChange(table_.lockWait());
            } catch (...) {
                finish(true);
                rethrowNamingTable();
            }
            begun_.push_back(index.get());
        }
    }
    IndexChanges(const IndexChanges&) = delete;
    IndexChanges& operator=(const IndexChanges&) = delete;
    ~IndexChanges() {
        try {
            finish(!tableWritten_);
        } catch (...) {
            // Only the locks are let go here; the marks left make the next open rebuild.
        }
    }

    void tableWritten() { tableWritten_ = true; }
    void complete() { finish(true); }

  private:
    void finish(bool complete) {
        std::vector<IndexMaintainer*> pending;
        pending.swap(begun_);
        std::exception_ptr failure;
        for (IndexMaintainer* index : pending) {
            try {
                index->endChange(complete);
            } catch (...) {
                failure = std::current_exception();
            }
        }
        if (failure) {
            std::rethrow_exception(failure);
        }
    }

    [[noreturn]] void rethrowNamingTable() const {
        try {
            throw;
        } catch (const Error&) {
            throw;
        } catch (const std::exception& error) {
            throw Error(fmt::format("A tabela {} não pode ser alterada: {}", table_.path_.string(),
                                    error.what()));
        }
    }

    const TableFile& table_;
    std::vector<IndexMaintainer*> begun_;
    bool tableWritten_ = false;
};

std::chrono::milliseconds TableFile::lockWait() const {
    return std::max(lockTimeout_, reservedLockWait());
}

std::optional<ByteLock> TableFile::takeHeaderLock(std::string_view refusal) {
    if (appendsReservedHere(file_.get())) {
        return std::nullopt;  // this process numbers a row under it now
    }
    if (!lockByte(file_.get(), kHeaderLockOffset, lockWait())) {
        throw Error(fmt::format("A tabela {} está bloqueada por outro usuário; {}.", path_.string(),
                                refusal));
    }
    return std::optional<ByteLock>(std::in_place, file_.get(), kHeaderLockOffset);
}

bool TableFile::hasInterruptedIndex() const {
    return std::any_of(indexes_.begin(), indexes_.end(),
                       [](const auto& index) { return index->interrupted(); });
}

void TableFile::rebuildInterruptedIndexes() {
    const std::optional<ByteLock> headerLock = takeHeaderLock("os índices não foram recriados");
    for (const auto& index : indexes_) {
        if (!index->interrupted()) {
            continue;
        }
        const std::uint32_t count = recordCount();
        std::uint32_t next = 1;
        std::vector<std::uint8_t> bytes;
        RecordView current;
        index->rebuild([&]() -> const RecordView* {
            if (next > count) {
                return nullptr;
            }
            bytes = readRecordBytes(next);
            current = view(bytes, next);
            ++next;
            return &current;
        });
    }
}

void TableFile::updateRecord(std::uint32_t recordNumber, std::span<const std::uint8_t> before,
                             std::span<const std::uint8_t> after) {
    if (lockedRecords_.count(recordNumber) == 0 || after.size() != header_.recordLength) {
        throw Error(fmt::format("O registro {} da tabela {} não está bloqueado para edição.",
                                recordNumber, path_.string()));
    }
    // The record lock covers the row, not the index pages it shares with other rows: with
    // indexes the change goes under the header lock, as appends do, so two programs editing
    // different rows never write the same index node at once. The lock comes first, so a
    // busy table leaves both the row and its index untouched.
    std::optional<ByteLock> headerLock;
    if (!indexes_.empty()) {
        headerLock = takeHeaderLock("o registro não foi alterado");
    }
    IndexChanges changes(*this);
    changes.tableWritten();
    writeExactly(file_.get(),
                 header_.headerLength + std::uint64_t{recordNumber - 1} * header_.recordLength,
                 after, path_);
    syncData(file_.get(), path_);
    const RecordView oldView = view(before, recordNumber);
    const RecordView newView = view(after, recordNumber);
    for (const auto& index : indexes_) {
        index->recordChanged(oldView, newView);
    }
    changes.complete();
}

void TableFile::assignAutoIncrements(std::span<std::uint8_t> record) {
    for (std::size_t i = 0; i < header_.fields.size(); ++i) {
        const FieldDescriptor& field = header_.fields[i];
        if ((field.flags & kFieldAutoIncrement) == 0 || field.type != FieldType::Integer) {
            continue;
        }
        // The counter lives in the field's descriptor: next value (4 bytes) and step (1 byte).
        const std::uint64_t at = kHeaderPrefixSize + i * kDescriptorSize + 19;
        std::uint8_t counter[5];
        readExactly(file_.get(), at, counter, path_);
        const std::uint32_t value = readLittleEndian(counter, 4);
        std::copy_n(counter, 4, record.begin() + field.offset);
        writeLittleEndian(value + counter[4], counter, 4);
        writeExactly(file_.get(), at, std::span(counter).first(4), path_);
    }
}

std::uint32_t TableFile::appendRecord(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != header_.recordLength) {
        throw Error(fmt::format("Registro de tamanho errado para a tabela {}.", path_.string()));
    }
    const std::optional<ByteLock> headerLock = takeHeaderLock("o registro não foi incluído");
    IndexChanges changes(*this);
    const std::uint32_t count = storedRecordCount();
    checkRowCount(count, fileSize(file_.get(), path_));
    if (count == UINT32_MAX ||
        header_.headerLength + (std::uint64_t{count} + 1) * header_.recordLength + 1 >=
            recordLockOffset(count + 1)) {
        throw Error(fmt::format("A tabela {} atingiu o tamanho máximo.", path_.string()));
    }
    const std::uint32_t recordNumber = count + 1;

    std::vector<std::uint8_t> stored(bytes.begin(), bytes.end());
    assignAutoIncrements(stored);
    stored.push_back(kEndOfFile);
    changes.tableWritten();
    writeExactly(file_.get(), header_.headerLength + std::uint64_t{count} * header_.recordLength,
                 stored, path_);
    syncData(file_.get(), path_);

    std::uint8_t dateAndCount[7];
    const auto today = todayAsUpdateDate();
    std::copy(today.begin(), today.end(), dateAndCount);
    writeLittleEndian(recordNumber, dateAndCount + 3, 4);
    writeExactly(file_.get(), kUpdateDateOffset, dateAndCount, path_);
    syncData(file_.get(), path_);

    const RecordView appended = view(std::span(stored).first(bytes.size()), recordNumber);
    for (const auto& index : indexes_) {
        index->recordAppended(appended);
    }
    changes.complete();
    return recordNumber;
}

}  // namespace db::dbf
