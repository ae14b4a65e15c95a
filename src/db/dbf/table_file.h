#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "db/dbf/byte_range_lock.h"
#include "db/dbf/file_handle.h"
#include "db/dbf/memo_file.h"
#include "db/dbf/record_view.h"
#include "db/dbf/table_header.h"

// One open .dbf with its memo file: record reads, the locks, and the writes of Record editors.
namespace db::dbf {

enum class OpenMode { ReadOnly, ReadWrite };

inline constexpr std::chrono::milliseconds kDefaultLockTimeout{5000};

class TableFile {
  public:
    static std::unique_ptr<TableFile> open(const std::filesystem::path& path, OpenMode mode);
    // Fails when the table (or its memo file) already exists.
    static std::unique_ptr<TableFile> create(const std::filesystem::path& path,
                                             const std::vector<FieldDescriptor>& fields,
                                             TableFormat format, platform::CodePage codePage);

    const std::filesystem::path& path() const { return path_; }
    const TableHeader& header() const { return header_; }
    const std::vector<FieldDescriptor>& fields() const { return header_.fields; }
    platform::CodePage codePage() const { return codePage_; }
    std::optional<std::size_t> findField(std::string_view name) const;
    // Throws db::Error naming the table when there is no such field.
    const FieldDescriptor& field(std::string_view name) const;

    // Rows the file holds now, read from the header on every call (other programs append);
    // a stored count beyond the end of the file is clamped.
    std::uint32_t recordCount() const;
    std::vector<std::uint8_t> readRecordBytes(std::uint32_t recordNumber) const;
    RecordView view(std::span<const std::uint8_t> bytes, std::uint32_t recordNumber) const;

    // The memo a memo field points at, "" when it points nowhere.
    std::string readMemo(std::span<const std::uint8_t> pointer) const;
    std::uint32_t writeMemo(std::string_view data);

    void setLockTimeout(std::chrono::milliseconds timeout) { lockTimeout_ = timeout; }
    void attachIndex(std::unique_ptr<IndexMaintainer> index);

    // Takes the record lock; throws the Portuguese "locked by another user" message.
    void lockRecord(std::uint32_t recordNumber);
    void unlockRecord(std::uint32_t recordNumber);
    // Refuses a write before any byte is written: read-only table, damaged row count, an
    // index that cannot be kept.
    void checkWritable() const;
    // Rewrites a locked record and tells the indexes.
    void updateRecord(std::uint32_t recordNumber, std::span<const std::uint8_t> before,
                      std::span<const std::uint8_t> after);
    // Appends under the header lock: auto-increment values, record and end marker first, then
    // the header count and update date, each made durable, then the indexes. Returns the new
    // record number.
    std::uint32_t appendRecord(std::span<const std::uint8_t> bytes);

    // An index whose change was cut short (by a crash) does not match the table any more.
    bool hasInterruptedIndex() const;
    // Rebuilds those indexes over every record, under the header lock.
    void rebuildInterruptedIndexes();

  private:
    TableFile(std::filesystem::path path, FileHandle file, TableHeader header, bool writable);

    void openMemo();
    std::uint32_t storedRecordCount() const;
    class IndexChanges;
    // The table's own wait, or the longer one of a numbering this process is doing.
    std::chrono::milliseconds lockWait() const;
    // The append lock, unless this process holds it for a numbering already (nothing then).
    std::optional<ByteLock> takeHeaderLock(std::string_view refusal);
    void checkRowCount(std::uint32_t storedCount, std::uint64_t size) const;
    // Visual FoxPro auto-increment fields take their value from the header under the append
    // lock.
    void assignAutoIncrements(std::span<std::uint8_t> record);

    std::filesystem::path path_;
    FileHandle file_;
    TableHeader header_;
    bool writable_;
    platform::CodePage codePage_;
    std::optional<MemoFile> memo_;
    std::chrono::milliseconds lockTimeout_ = kDefaultLockTimeout;
    std::vector<std::unique_ptr<IndexMaintainer>> indexes_;
    std::set<std::uint32_t> lockedRecords_;
    mutable std::uint32_t knownRecordCount_ = 0;
};

// Reads and checks the header of an open .dbf.
TableHeader readTableHeader(int fd, const std::filesystem::path& path);

// The memo file that goes with a table: an existing one found whatever the case of its name,
// else one named with the same case as the table's own extension.
std::filesystem::path memoPathFor(const std::filesystem::path& tablePath, MemoFormat format);

}  // namespace db::dbf
