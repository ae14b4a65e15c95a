// In-memory SQLite where the company's DBF tables appear by name, attached on first use.
#include "db/dbf/sqlite_connection.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include <fmt/format.h>

#include "db/dbf/sqlite_iso_date.h"
#include "platform/code_page.h"
#include "platform/paths.h"

namespace db::dbf {
namespace {

constexpr std::string_view kNoSuchTable = "no such table: ";
constexpr std::string_view kMainSchema = "main.";

bool plainName(std::string_view name) {
    return !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    });
}

std::string upper(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return result;
}

bool onlyBlanksAndSemicolons(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        return c == ';' || std::isspace(static_cast<unsigned char>(c));
    });
}

}  // namespace

std::filesystem::path dbfTablePath(const DbfFolders& folders, std::string_view table) {
    if (!plainName(table)) {
        throw Error(fmt::format("Nome de tabela inválido: \"{}\".", table));
    }
    const std::string name = upper(table);
    std::filesystem::path folder = folders.company;
    if (name == "SICEP" || name == "IMPCP") {
        folder = folders.root;
    } else if (name == "CTEENV") {
        folder = folders.company / "CTE";
    }
    const std::filesystem::path resolved = platform::resolvePath(folder.string());
    const std::string fileName = std::string(table) + ".dbf";
    std::error_code error;
    for (std::filesystem::directory_iterator entry(resolved, error), end; !error && entry != end;
         entry.increment(error)) {
        if (platform::equalsIgnoringCase(entry->path().filename().string(), fileName) &&
            entry->is_regular_file(error)) {
            return entry->path();
        }
    }
    throw Error(
        fmt::format("A tabela {} não foi encontrada na pasta {}.", name, resolved.string()));
}

void SqliteStatement::bind(const std::vector<Value>& parameters) {
    const int expected = sqlite3_bind_parameter_count(statement_);
    if (expected != static_cast<int>(parameters.size())) {
        throw Error(fmt::format("A instrução SQL espera {} parâmetros e recebeu {}.", expected,
                                parameters.size()));
    }
    for (int i = 1; i <= expected; ++i) {
        const Value& value = parameters[static_cast<std::size_t>(i - 1)];
        int result = SQLITE_OK;
        if (const auto* text = std::get_if<std::string>(&value)) {
            result = sqlite3_bind_text(statement_, i, text->data(), static_cast<int>(text->size()),
                                       SQLITE_TRANSIENT);
        } else if (const auto* integer = std::get_if<std::int64_t>(&value)) {
            result = sqlite3_bind_int64(statement_, i, *integer);
        } else if (const auto* real = std::get_if<double>(&value)) {
            result = sqlite3_bind_double(statement_, i, *real);
        } else if (const auto* date = std::get_if<Date>(&value)) {
            const std::string iso = isoDate(*date);
            result = sqlite3_bind_text(statement_, i, iso.data(), static_cast<int>(iso.size()),
                                       SQLITE_TRANSIENT);
        } else {
            result = sqlite3_bind_null(statement_, i);
        }
        if (result != SQLITE_OK) {
            throw Error(sqlite3_errmsg(sqlite3_db_handle(statement_)));
        }
    }
}

bool SqliteStatement::step() {
    const int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW) {
        return true;
    }
    if (result == SQLITE_DONE) {
        return false;
    }
    throw Error(sqlite3_errmsg(sqlite3_db_handle(statement_)));
}

SqliteDbfConnection::SqliteDbfConnection(DbfFolders folders) : folders_(std::move(folders)) {
    if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        const std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : "sem memória";
        sqlite3_close(db_);
        throw Error("Não foi possível abrir o banco SQL em memória: " + message);
    }
    try {
        registerDbfModule(
            db_, [this](std::string_view table) { return dbfTablePath(folders_, table); },
            &statistics_);
    } catch (...) {
        sqlite3_close(db_);
        throw;
    }
}

SqliteDbfConnection::~SqliteDbfConnection() {
    sqlite3_close(db_);
}

void SqliteDbfConnection::attach(const std::string& table) {
    const std::string create = "CREATE VIRTUAL TABLE \"" + table + "\" USING dbf";
    char* message = nullptr;
    if (sqlite3_exec(db_, create.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message != nullptr ? message : sqlite3_errmsg(db_);
        sqlite3_free(message);
        throw Error(text);
    }
}

SqliteStatement SqliteDbfConnection::prepare(std::string_view sql) {
    while (true) {
        sqlite3_stmt* statement = nullptr;
        const char* tail = nullptr;
        const int result =
            sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &statement, &tail);
        if (result == SQLITE_OK) {
            SqliteStatement prepared(statement);
            const std::size_t used = static_cast<std::size_t>(tail - sql.data());
            if (statement == nullptr || !onlyBlanksAndSemicolons(sql.substr(used))) {
                throw Error("A instrução SQL deve ser uma única instrução.");
            }
            return prepared;
        }
        const std::string message = sqlite3_errmsg(db_);
        if (message.rfind(kNoSuchTable, 0) != 0) {
            throw Error(message);
        }
        std::string_view table = std::string_view(message).substr(kNoSuchTable.size());
        if (table.size() > kMainSchema.size() &&
            upper(table.substr(0, kMainSchema.size())) == upper(kMainSchema)) {
            table.remove_prefix(kMainSchema.size());
        }
        // Each table is attached once: a second "no such table" for it is a real error.
        if (!plainName(table) || !attached_.insert(upper(table)).second) {
            throw Error(message);
        }
        try {
            attach(std::string(table));
        } catch (...) {
            attached_.erase(upper(table));  // the next statement tries again
            throw;
        }
    }
}

}  // namespace db::dbf
