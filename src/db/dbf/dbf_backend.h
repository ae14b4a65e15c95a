#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "db/backend.h"
#include "db/dbf/sqlite_connection.h"

// The company database kept in DBF tables: SQL through SQLite over the tables, and record
// navigation (locate, edit, post, append) straight on one table and its index.
namespace db::dbf {

class DbfBackend final : public Backend {
  public:
    explicit DbfBackend(DbfFolders folders);

    // Columns are read by name ignoring case; of two columns with one name the first wins.
    std::unique_ptr<ResultSet> select(std::string_view sql,
                                      const std::vector<Value>& parameters = {}) override;
    std::int64_t execute(std::string_view sql, const std::vector<Value>& parameters = {}) override;
    // The table as the SQL statements find it (same folders and names).
    std::unique_ptr<TableCursor> openTable(std::string_view table) override;
    std::unique_ptr<ReservaInclusao> reservarInclusao(std::string_view table) override;

    SqliteDbfConnection& connection() { return connection_; }

  private:
    SqliteDbfConnection connection_;
};

}  // namespace db::dbf
