#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "db/dbf/record.h"
#include "db/dbf/record_editor.h"
#include "db/dbf/record_view.h"
#include "db/dbf/table_file.h"
#include "db/dbf/table_header.h"

// A DBF table shared with the host ERP and its other programs: reads see rows others append,
// writes take the same record and header locks they take, and every write keeps the attached
// indexes current. Failures are db::Error with a Portuguese message naming the file.
namespace db::dbf {

class Table {
  public:
    static Table open(const std::filesystem::path& path, OpenMode mode = OpenMode::ReadWrite);
    // A new empty table (and its memo file when a field needs one); fails if it exists.
    static Table create(const std::filesystem::path& path,
                        const std::vector<FieldDescriptor>& fields, TableFormat format,
                        platform::CodePage codePage);

    Table(Table&&) noexcept;
    Table& operator=(Table&&) noexcept;
    ~Table();

    const std::filesystem::path& path() const;
    const std::vector<FieldDescriptor>& fields() const;
    std::optional<std::size_t> fieldIndex(std::string_view name) const;  // ignoring case
    platform::CodePage codePage() const;
    std::uint8_t version() const;  // the header's first byte
    bool hasStructuralIndex() const;

    std::uint32_t recordCount() const;
    Record readRecord(std::uint32_t recordNumber) const;

    RecordEditor edit(std::uint32_t recordNumber);
    RecordEditor append();
    void deleteRecord(std::uint32_t recordNumber);
    void recallRecord(std::uint32_t recordNumber);

    void attachIndex(std::unique_ptr<IndexMaintainer> index);
    // An attached index left marked by a write cut short (a crash) no longer matches the
    // table; rebuilding takes the table's header lock.
    bool hasInterruptedIndex() const;
    void rebuildInterruptedIndexes();
    // How long a lock is retried before the "locked by another user" error.
    void setLockTimeout(std::chrono::milliseconds timeout);

  private:
    explicit Table(std::unique_ptr<TableFile> file);
    void setDeleted(std::uint32_t recordNumber, bool deleted);

    std::unique_ptr<TableFile> file_;
};

}  // namespace db::dbf
