#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <sqlite3.h>

#include "db/backend.h"
#include "db/dbf/sqlite_dbf_module.h"

// An in-memory SQLite database in which the company's DBF tables appear under their plain
// names. A table is attached the first time a statement names it, so a run opens only the
// files it uses.
namespace db::dbf {

struct DbfFolders {
    std::filesystem::path company;  // the company folder (connect path)
    std::filesystem::path root;     // Unidade + RaizSistema: the shared SICEP and IMPCP
};

// The file of a table named in the program's SQL: SICEP and IMPCP in the root folder, CTEENV
// in the company's CTE folder, the rest in the company folder; names are matched ignoring
// case. Only plain names (letters, digits, '_') are taken, so no name reaches another folder.
std::filesystem::path dbfTablePath(const DbfFolders& folders, std::string_view table);

class SqliteStatement {
  public:
    explicit SqliteStatement(sqlite3_stmt* statement) : statement_(statement) {}
    SqliteStatement(SqliteStatement&& other) noexcept : statement_(other.statement_) {
        other.statement_ = nullptr;
    }
    SqliteStatement& operator=(SqliteStatement&&) = delete;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;
    ~SqliteStatement() { sqlite3_finalize(statement_); }

    // One value per '?', in order; dates travel as 'YYYY-MM-DD'.
    void bind(const std::vector<Value>& parameters);
    // True while there is a row; a failure throws db::Error with the engine's message.
    bool step();
    sqlite3_stmt* get() const { return statement_; }

  private:
    sqlite3_stmt* statement_;
};

class SqliteDbfConnection {
  public:
    explicit SqliteDbfConnection(DbfFolders folders);
    ~SqliteDbfConnection();
    SqliteDbfConnection(const SqliteDbfConnection&) = delete;
    SqliteDbfConnection& operator=(const SqliteDbfConnection&) = delete;

    // One statement of the program's own text; the tables it names are attached first.
    SqliteStatement prepare(std::string_view sql);
    sqlite3* handle() const { return db_; }
    const DbfFolders& folders() const { return folders_; }
    // Records read so far, to show that lookups seek instead of scanning.
    std::uint64_t rowsRead() const { return statistics_.rowsRead; }

  private:
    void attach(const std::string& table);

    DbfFolders folders_;
    DbfModuleStatistics statistics_;
    sqlite3* db_ = nullptr;
    std::set<std::string> attached_;
};

}  // namespace db::dbf
