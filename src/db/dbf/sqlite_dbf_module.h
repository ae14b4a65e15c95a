#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

#include <sqlite3.h>

// The SQLite module "dbf": `CREATE VIRTUAL TABLE name USING dbf` shows one DBF table as an
// SQL table. Columns follow the fields: C as TEXT COLLATE RTRIM (compared like SQL CHAR),
// N/F as INTEGER without decimals else REAL, D as TEXT 'YYYY-MM-DD', T as TEXT
// 'YYYY-MM-DD HH:MM:SS', L/I as INTEGER, B/Y as REAL, M as TEXT; blank numbers, dates and
// logicals read as NULL and deleted rows are hidden. Lookups seek through the table's index
// tags when the constraints fit one, and INSERT, UPDATE and DELETE go through the table
// engine, so locks are taken and the indexes kept.
namespace db::dbf {

// The file of a table named in SQL; throws db::Error when there is none.
using TablePathResolver = std::function<std::filesystem::path(std::string_view table)>;

struct DbfModuleStatistics {
    std::uint64_t rowsRead = 0;  // records read from the tables, deleted ones included
};

// `statistics` may be null; when given it must outlive the connection.
void registerDbfModule(sqlite3* db, TablePathResolver resolve, DbfModuleStatistics* statistics);

}  // namespace db::dbf
