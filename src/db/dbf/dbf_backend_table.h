#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "db/dbf/cdx_file.h"
#include "db/dbf/table.h"

// A table as the DBF back-end uses it: opened together with its structural compound index
// (the .cdx of the same name), so that every write through it keeps the host's index current
// and lookups can seek through its tags.
namespace db::dbf {

class IndexedTable {
  public:
    // A table whose header announces a structural index that cannot be found is refused: a
    // write through it would leave the host's index stale. An index left marked by a write
    // cut short is rebuilt first.
    static IndexedTable open(const std::filesystem::path& path,
                             OpenMode mode = OpenMode::ReadWrite);

    IndexedTable(IndexedTable&&) noexcept = default;
    IndexedTable& operator=(IndexedTable&&) noexcept = default;

    Table& table() { return table_; }
    const Table& table() const { return table_; }
    // The structural index, owned by the table; nullptr when the table has none.
    const CdxFile* index() const { return index_; }

  private:
    static IndexedTable openWithIndexes(const std::filesystem::path& path, OpenMode mode);
    IndexedTable(Table table, const CdxFile* index) : table_(std::move(table)), index_(index) {}

    Table table_;
    const CdxFile* index_;
};

// The structural index of a table: its own name with the extension ".cdx", an existing file
// found whatever the case of its name.
std::filesystem::path structuralIndexPath(const std::filesystem::path& tablePath);

// Builds the structural index of an existing table over its rows and marks the table header
// as having one (what FoxPro does when the first tag of a table is made).
void createStructuralIndex(const std::filesystem::path& tablePath,
                           const std::vector<CdxTagDefinition>& tags);

}  // namespace db::dbf
