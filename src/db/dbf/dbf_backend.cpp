// The DBF company database: SQL through SQLite and record navigation on indexed tables.
#include "db/dbf/dbf_backend.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "db/dbf/append_reservation.h"
#include "db/dbf/dbf_backend_table.h"
#include "db/dbf/field_codec.h"
#include "db/dbf/sqlite_iso_date.h"
#include "db/dbf/sqlite_key_plan.h"
#include "db/display_text.h"
#include "platform/code_page.h"

namespace db::dbf {
namespace {

std::string_view withoutTrailingBlanks(std::string_view text) {
    const auto last = text.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

// A date column reads 'YYYY-MM-DD' (with a time after it for date-times); a text column may
// hold the host's own "dd/mm/yyyy".
std::optional<Date> readDate(std::string_view text) {
    if (const auto iso = parseIsoDate(text.substr(0, 10))) {
        return iso;
    }
    if (text.size() == 10 && text[2] == '/' && text[5] == '/') {
        const std::string reordered = std::string(text.substr(6, 4)) + "-" +
                                      std::string(text.substr(3, 2)) + "-" +
                                      std::string(text.substr(0, 2));
        return parseIsoDate(reordered);
    }
    return std::nullopt;
}

class SqliteResultSet final : public ResultSet {
  public:
    explicit SqliteResultSet(SqliteStatement statement) : statement_(std::move(statement)) {
        const int count = sqlite3_column_count(statement_.get());
        for (int i = 0; i < count; ++i) {
            names_.emplace_back(sqlite3_column_name(statement_.get(), i));
        }
    }

    bool next() override {
        hasRow_ = statement_.step();
        return hasRow_;
    }

    bool isNull(std::string_view column) const override {
        return sqlite3_column_type(statement_.get(), position(column)) == SQLITE_NULL;
    }

    // As the host's tools show values, the same on every back-end: numbers with ','
    // decimals, dates of date fields as dd/mm/yyyy.
    std::string text(std::string_view column) const override {
        const int index = position(column);
        if (sqlite3_column_type(statement_.get(), index) == SQLITE_FLOAT) {
            return textoNumero(sqlite3_column_double(statement_.get(), index));
        }
        const auto* bytes =
            reinterpret_cast<const char*>(sqlite3_column_text(statement_.get(), index));
        const std::string stored =
            bytes == nullptr ? std::string()
                             : std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(
                                                      statement_.get(), index)));
        const char* declared = sqlite3_column_decltype(statement_.get(), index);
        if (declared != nullptr &&
            std::string_view(declared).find("DATE") != std::string_view::npos) {
            if (const auto date = parseIsoDate(stored)) {
                return textoData(*date);
            }
        }
        return stored;
    }

    std::int64_t integer(std::string_view column) const override {
        return sqlite3_column_int64(statement_.get(), position(column));
    }

    double real(std::string_view column) const override {
        return sqlite3_column_double(statement_.get(), position(column));
    }

    std::optional<Date> date(std::string_view column) const override {
        if (isNull(column)) {
            return std::nullopt;
        }
        const std::string stored = text(column);
        // Blank, or only the separators of an empty date mask.
        if (stored.find_first_not_of(" /-:") == std::string::npos) {
            return std::nullopt;
        }
        const auto parsed = readDate(stored);
        if (!parsed) {
            throw Error(
                fmt::format("O campo {} da consulta não contém uma data: \"{}\".", column, stored));
        }
        return parsed;
    }

    std::vector<std::string> columns() const override { return names_; }

  private:
    int position(std::string_view column) const {
        // The first of two columns with one name wins.
        const auto found = std::find_if(names_.begin(), names_.end(), [&](const std::string& name) {
            return platform::equalsIgnoringCase(name, column);
        });
        if (found == names_.end()) {
            throw Error(fmt::format("O campo {} não existe no resultado da consulta.", column));
        }
        if (!hasRow_) {
            throw Error(fmt::format("A consulta não tem registro para ler o campo {}.", column));
        }
        return static_cast<int>(found - names_.begin());
    }

    SqliteStatement statement_;
    std::vector<std::string> names_;
    bool hasRow_ = false;
};

// The text a locate value stands for, as a character field would hold it.
std::string locateText(const Value& value) {
    if (const auto* text = std::get_if<std::string>(&value)) {
        return *text;
    }
    if (const auto* integer = std::get_if<std::int64_t>(&value)) {
        return std::to_string(*integer);
    }
    if (const auto* real = std::get_if<double>(&value)) {
        return fmt::format("{}", *real);
    }
    if (const auto* date = std::get_if<Date>(&value)) {
        return fmt::format("{:04}{:02}{:02}", date->year, date->month, date->day);
    }
    return {};
}

bool fieldMatches(const Record& record, const FieldDescriptor& field, const Value& wanted) {
    const Value stored = record.value(field.name);
    if (const auto* text = std::get_if<std::string>(&stored)) {
        return withoutTrailingBlanks(*text) == withoutTrailingBlanks(locateText(wanted));
    }
    if (std::holds_alternative<std::monostate>(stored) ||
        std::holds_alternative<std::monostate>(wanted)) {
        return std::holds_alternative<std::monostate>(stored) &&
               (std::holds_alternative<std::monostate>(wanted) ||
                withoutTrailingBlanks(locateText(wanted)).empty());
    }
    if (const auto* date = std::get_if<Date>(&stored)) {
        if (const auto* wantedDate = std::get_if<Date>(&wanted)) {
            return *date == *wantedDate;
        }
        const std::string text = locateText(wanted);
        const auto parsed = parseIsoDate(text);
        return (parsed && *parsed == *date) || text == locateText(stored);
    }
    const double number = std::holds_alternative<std::int64_t>(stored)
                              ? static_cast<double>(std::get<std::int64_t>(stored))
                              : std::get<double>(stored);
    if (const auto* integer = std::get_if<std::int64_t>(&wanted)) {
        return number == static_cast<double>(*integer);
    }
    if (const auto* real = std::get_if<double>(&wanted)) {
        return number == *real;
    }
    const std::string text = locateText(wanted);
    const auto parsed = decodeNumericText(
        FieldBytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    return parsed && *parsed == number;
}

// The index key of a number or a date to locate; nothing when the value is blank or does not
// read as one (those rows are found by reading the table).
std::optional<std::string> nonTextKey(const FieldDescriptor& field, const Value& value) {
    if (field.type == FieldType::Date) {
        const auto* date = std::get_if<Date>(&value);
        const auto parsed = date ? std::optional<Date>(*date) : parseIsoDate(locateText(value));
        return parsed ? std::optional<std::string>(dateKey(*parsed)) : std::nullopt;
    }
    if (const auto* integer = std::get_if<std::int64_t>(&value)) {
        return numberKey(static_cast<double>(*integer));
    }
    if (const auto* real = std::get_if<double>(&value)) {
        return numberKey(*real);
    }
    const std::string text = locateText(value);
    const auto parsed = decodeNumericText(
        FieldBytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    return parsed ? std::optional<std::string>(numberKey(*parsed)) : std::nullopt;
}

class DbfTableCursor final : public TableCursor {
  public:
    explicit DbfTableCursor(IndexedTable table) : table_(std::move(table)) {}

    bool locate(const std::vector<std::string>& fields, const std::vector<Value>& values) override {
        if (fields.size() != values.size() || fields.empty()) {
            throw Error(fmt::format("Busca na tabela {} com {} campos e {} valores.",
                                    path().string(), fields.size(), values.size()));
        }
        finishEdit();
        std::vector<std::size_t> positions;
        for (const std::string& name : fields) {
            const auto position = table().fieldIndex(name);
            if (!position) {
                throw Error(
                    fmt::format("O campo {} não existe na tabela {}.", name, path().string()));
            }
            positions.push_back(*position);
        }
        const auto matches = [&](const Record& record) {
            if (record.deleted()) {
                return false;
            }
            for (std::size_t i = 0; i < positions.size(); ++i) {
                if (!fieldMatches(record, table().fields()[positions[i]], values[i])) {
                    return false;
                }
            }
            return true;
        };
        if (const auto found = seekThroughTag(positions, values, matches)) {
            if (*found == 0) {
                return false;
            }
            current_.emplace(table().readRecord(*found));
            return true;
        }
        for (std::uint32_t number = 1, count = table().recordCount(); number <= count; ++number) {
            Record record = table().readRecord(number);
            if (matches(record)) {
                current_.emplace(std::move(record));
                return true;
            }
        }
        return false;
    }

    std::string text(std::string_view field) const override {
        if (!current_) {
            throw Error(fmt::format("Nenhum registro posicionado na tabela {}.", path().string()));
        }
        return current_->text(field);
    }

    void edit() override {
        if (!current_) {
            throw Error(fmt::format("Nenhum registro posicionado na tabela {}.", path().string()));
        }
        finishEdit();
        editor_.emplace(table().edit(current_->recordNumber()));
    }

    void append() override {
        finishEdit();
        editor_.emplace(table().append());
    }

    void setField(std::string_view field, const Value& value) override {
        if (!editor_) {
            throw Error(fmt::format("A tabela {} não está em edição.", path().string()));
        }
        editor_->setValue(field, value);
    }

    void post() override {
        if (!editor_) {
            throw Error(fmt::format("A tabela {} não está em edição.", path().string()));
        }
        const std::uint32_t number = editor_->post();
        editor_.reset();
        current_.emplace(table().readRecord(number));
    }

  private:
    Table& table() { return table_.table(); }
    const Table& table() const { return table_.table(); }
    const std::filesystem::path& path() const { return table_.table().path(); }

    // A pending change is written before the cursor moves, as the host's tables do.
    void finishEdit() {
        if (editor_) {
            post();
        }
    }

    // The tag whose key is exactly these fields, in this order.
    std::optional<KeyedTag> usableTag(const std::vector<std::size_t>& positions) const {
        if (table_.index() == nullptr) {
            return std::nullopt;
        }
        std::vector<int> identity(table().fields().size());
        for (std::size_t i = 0; i < identity.size(); ++i) {
            identity[i] = static_cast<int>(i);
        }
        for (const KeyedTag& tag : keyedTags(table_.index()->tags(), table().fields(), identity)) {
            if (tag.columns.size() == positions.size() &&
                std::equal(tag.columns.begin(), tag.columns.end(), positions.begin(),
                           [](int column, std::size_t position) {
                               return static_cast<std::size_t>(column) == position;
                           })) {
                return tag;
            }
        }
        return std::nullopt;
    }

    // The record found through a fitting tag: a number, 0 when the tag has none, nothing when
    // no tag fits.
    template <typename Matches>
    std::optional<std::uint32_t> seekThroughTag(const std::vector<std::size_t>& positions,
                                                const std::vector<Value>& values,
                                                const Matches& matches) {
        const auto tag = usableTag(positions);
        if (!tag) {
            return std::nullopt;
        }
        std::string key;
        for (std::size_t i = 0; i < positions.size(); ++i) {
            const FieldDescriptor& field = table().fields()[positions[i]];
            if (field.type != FieldType::Character) {
                // Only a one-field tag gets here (see keyedTags).
                const auto part = nonTextKey(field, values[i]);
                if (!part) {
                    return std::nullopt;
                }
                key = *part;
                break;
            }
            const KeyPart part = textEqualityKey(field, locateText(values[i]), table().codePage());
            if (part.outcome != KeyPart::Outcome::Key) {
                return 0;
            }
            key += part.bytes;
        }
        CdxCursor cursor = table_.index()->cursor(tag->name);
        for (bool valid = cursor.seek(key, SeekMode::Exact);
             valid && cursor.key().compare(0, key.size(), key) == 0; valid = cursor.next()) {
            if (cursor.recordNumber() <= table().recordCount() &&
                matches(table().readRecord(cursor.recordNumber()))) {
                return cursor.recordNumber();
            }
        }
        return 0;
    }

    IndexedTable table_;
    std::optional<Record> current_;
    std::optional<RecordEditor> editor_;
};

}  // namespace

DbfBackend::DbfBackend(DbfFolders folders) : connection_(std::move(folders)) {}

std::unique_ptr<ResultSet> DbfBackend::select(std::string_view sql,
                                              const std::vector<Value>& parameters) {
    SqliteStatement statement = connection_.prepare(sql);
    statement.bind(parameters);
    return std::make_unique<SqliteResultSet>(std::move(statement));
}

std::int64_t DbfBackend::execute(std::string_view sql, const std::vector<Value>& parameters) {
    SqliteStatement statement = connection_.prepare(sql);
    statement.bind(parameters);
    while (statement.step()) {
    }
    return sqlite3_changes64(connection_.handle());
}

std::unique_ptr<ReservaInclusao> DbfBackend::reservarInclusao(std::string_view table) {
    return reserveAppends(dbfTablePath(connection_.folders(), table), kReservationTimeout);
}

std::unique_ptr<TableCursor> DbfBackend::openTable(std::string_view table) {
    return std::make_unique<DbfTableCursor>(
        IndexedTable::open(dbfTablePath(connection_.folders(), table)));
}

}  // namespace db::dbf
