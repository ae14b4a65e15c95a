// SQLite module showing a DBF table as SQL, seeking and writing through its index.
#include "db/dbf/sqlite_dbf_module.h"

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "db/backend.h"
#include "db/dbf/dbf_backend_table.h"
#include "db/dbf/field_codec.h"
#include "db/dbf/sqlite_iso_date.h"
#include "db/dbf/sqlite_key_plan.h"

namespace db::dbf {
namespace {

constexpr std::uint8_t kFieldSystem = 0x01;
constexpr std::uint8_t kFieldNullable = 0x02;
constexpr std::uint8_t kFieldBinary = 0x04;
constexpr char kNullFlagsType = '0';

struct ModuleContext {
    TablePathResolver resolve;
    DbfModuleStatistics* statistics;
};

struct VirtualTable : sqlite3_vtab {
    ModuleContext* context = nullptr;
    std::optional<IndexedTable> table;
    std::vector<std::size_t> fieldOfColumn;
    std::vector<int> columnOfField;

    const FieldDescriptor& fieldOf(int column) const {
        return table->table().fields()[fieldOfColumn[static_cast<std::size_t>(column)]];
    }
    std::vector<KeyedTag> tags() const {
        const CdxFile* index = table->index();
        return index == nullptr ? std::vector<KeyedTag>{}
                                : keyedTags(index->tags(), table->table().fields(), columnOfField);
    }
};

struct Cursor : sqlite3_vtab_cursor {
    std::uint32_t recordNumber = 0;
    std::optional<Record> record;
    bool atEnd = true;
    // Records 1..lastRecord, in order or through the tag cursor until its keys stop.
    std::uint32_t lastRecord = 0;
    std::optional<CdxCursor> tag;
    std::string equalPrefix;
    std::optional<std::string> upperBound;

    VirtualTable& table() const { return *static_cast<VirtualTable*>(pVtab); }
};

int fail(sqlite3_vtab* vtab, const std::exception& error) {
    sqlite3_free(vtab->zErrMsg);
    vtab->zErrMsg = sqlite3_mprintf("%s", error.what());
    return SQLITE_ERROR;
}

std::string quotedIdentifier(std::string_view name) {
    std::string quoted = "\"";
    for (const char c : name) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + "\"";
}

const char* declaredType(const FieldDescriptor& field) {
    switch (field.type) {
        case FieldType::Character:
        case FieldType::Varchar:
            return "TEXT COLLATE RTRIM";
        case FieldType::Numeric:
        case FieldType::Float:
            return field.decimals == 0 ? "INTEGER" : "REAL";
        case FieldType::Logical:
        case FieldType::Integer:
            return "INTEGER";
        case FieldType::Double:
        case FieldType::Currency:
            return "REAL";
        case FieldType::Date:
            return "TEXT DATE";  // text affinity; the name tells result readers it is a date
        default:
            return "TEXT";
    }
}

bool hidden(const FieldDescriptor& field) {
    return static_cast<char>(field.type) == kNullFlagsType || (field.flags & kFieldSystem) != 0;
}

OpenMode modeFor(const std::filesystem::path& path) {
    return ::access(path.c_str(), W_OK) == 0 ? OpenMode::ReadWrite : OpenMode::ReadOnly;
}

int connect(sqlite3* db, void* clientData, int argc, const char* const* argv, sqlite3_vtab** result,
            char** errorMessage) {
    auto* context = static_cast<ModuleContext*>(clientData);
    auto vtab = std::make_unique<VirtualTable>();
    vtab->context = context;
    try {
        if (argc < 3) {
            throw Error("Tabela DBF sem nome.");
        }
        const std::filesystem::path path = context->resolve(argv[2]);
        vtab->table.emplace(IndexedTable::open(path, modeFor(path)));
        const auto& fields = vtab->table->table().fields();
        std::string declaration = "CREATE TABLE x(";
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (hidden(fields[i])) {
                vtab->columnOfField.push_back(-1);
                continue;
            }
            if (!vtab->fieldOfColumn.empty()) {
                declaration += ", ";
            }
            vtab->columnOfField.push_back(static_cast<int>(vtab->fieldOfColumn.size()));
            vtab->fieldOfColumn.push_back(i);
            declaration += quotedIdentifier(fields[i].name) + " " + declaredType(fields[i]);
        }
        declaration += ")";
        if (sqlite3_declare_vtab(db, declaration.c_str()) != SQLITE_OK) {
            throw Error(fmt::format("A tabela {} não pode ser usada em SQL: {}", path.string(),
                                    sqlite3_errmsg(db)));
        }
    } catch (const std::exception& error) {
        *errorMessage = sqlite3_mprintf("%s", error.what());
        return SQLITE_ERROR;
    }
    *result = vtab.release();
    return SQLITE_OK;
}

int disconnect(sqlite3_vtab* vtab) {
    delete static_cast<VirtualTable*>(vtab);
    return SQLITE_OK;
}

std::optional<ConstraintKind> kindOf(unsigned char op) {
    switch (op) {
        case SQLITE_INDEX_CONSTRAINT_EQ:
            return ConstraintKind::Equal;
        case SQLITE_INDEX_CONSTRAINT_GT:
        case SQLITE_INDEX_CONSTRAINT_GE:
            return ConstraintKind::Lower;
        case SQLITE_INDEX_CONSTRAINT_LT:
        case SQLITE_INDEX_CONSTRAINT_LE:
            return ConstraintKind::Upper;
        default:
            return std::nullopt;
    }
}

// Keys are bytes: a comparison under any other collation (NOCASE...) cannot use them.
bool byteCollation(sqlite3_index_info* info, int constraint, const FieldDescriptor& field) {
    const std::string_view collation = sqlite3_vtab_collation(info, constraint);
    return collation == "BINARY" || (collation == "RTRIM" && field.type == FieldType::Character);
}

int bestIndex(sqlite3_vtab* base, sqlite3_index_info* info) {
    auto& vtab = *static_cast<VirtualTable*>(base);
    try {
        std::vector<ColumnConstraint> constraints;
        for (int i = 0; i < info->nConstraint; ++i) {
            const auto& constraint = info->aConstraint[i];
            const auto kind = kindOf(constraint.op);
            const bool usable = constraint.usable && kind && constraint.iColumn >= 0 &&
                                byteCollation(info, i, vtab.fieldOf(constraint.iColumn));
            constraints.push_back(
                {constraint.iColumn, kind.value_or(ConstraintKind::Equal), usable});
        }
        const std::vector<KeyedTag> tags = vtab.tags();
        const KeyPlan plan = chooseKeyPlan(tags, constraints,
                                           static_cast<double>(vtab.table->table().recordCount()));
        if (plan.tag) {
            for (std::size_t j = 0; j < plan.arguments.size(); ++j) {
                info->aConstraintUsage[plan.arguments[j]].argvIndex = static_cast<int>(j + 1);
                info->aConstraintUsage[plan.arguments[j]].omit = 0;
            }
            info->idxNum = encodePlanShape(plan);
            info->idxStr = sqlite3_mprintf("%s", tags[*plan.tag].name.c_str());
            info->needToFreeIdxStr = 1;
        }
        info->estimatedCost = plan.cost;
        info->estimatedRows = static_cast<sqlite3_int64>(plan.estimatedRows) + 1;
        return SQLITE_OK;
    } catch (const std::exception& error) {
        return fail(base, error);
    }
}

int open(sqlite3_vtab*, sqlite3_vtab_cursor** result) {
    *result = new Cursor();
    return SQLITE_OK;
}

int close(sqlite3_vtab_cursor* cursor) {
    delete static_cast<Cursor*>(cursor);
    return SQLITE_OK;
}

bool keyStopsScan(const Cursor& cursor) {
    const std::string& key = cursor.tag->key();
    if (!cursor.equalPrefix.empty()) {
        return key.compare(0, cursor.equalPrefix.size(), cursor.equalPrefix) != 0;
    }
    return cursor.upperBound && key.compare(0, cursor.upperBound->size(), *cursor.upperBound) > 0;
}

// Moves to the next live record at or after the current position (`advance` steps first).
void settle(Cursor& cursor, bool advance) {
    VirtualTable& vtab = cursor.table();
    const Table& table = vtab.table->table();
    while (true) {
        if (cursor.tag) {
            if (advance && !cursor.tag->next()) {
                break;
            }
            if (!cursor.tag->valid() || keyStopsScan(cursor)) {
                break;
            }
            cursor.recordNumber = cursor.tag->recordNumber();
            if (cursor.recordNumber > cursor.lastRecord) {
                advance = true;
                continue;
            }
        } else {
            if (advance) {
                ++cursor.recordNumber;
            }
            if (cursor.recordNumber > cursor.lastRecord) {
                break;
            }
        }
        advance = true;
        cursor.record.emplace(table.readRecord(cursor.recordNumber));
        if (vtab.context->statistics != nullptr) {
            ++vtab.context->statistics->rowsRead;
        }
        if (!cursor.record->deleted()) {
            cursor.atEnd = false;
            return;
        }
    }
    cursor.atEnd = true;
    cursor.record.reset();
}

// Positions the tag cursor for the plan; false when no row can match.
bool startSeek(Cursor& cursor, const KeyedTag& tag, const KeyPlan& plan, sqlite3_value** argv) {
    VirtualTable& vtab = cursor.table();
    const platform::CodePage codePage = vtab.table->table().codePage();
    std::string prefix;
    for (std::size_t i = 0; i < plan.equalColumns; ++i) {
        const KeyPart part = equalityKey(vtab.fieldOf(tag.columns[i]), argv[i], codePage);
        if (part.outcome == KeyPart::Outcome::NoRowMatches) {
            return false;
        }
        if (part.outcome == KeyPart::Outcome::Unknown) {
            break;  // a shorter prefix still holds every matching row
        }
        prefix += part.bytes;
    }
    // Range bounds follow the equalities among the arguments, lower first.
    std::optional<std::string> lower;
    std::size_t argument = plan.equalColumns;
    const FieldDescriptor& first = vtab.fieldOf(tag.columns.front());
    for (std::optional<std::string>* bound :
         {plan.lower ? &lower : nullptr, plan.upper ? &cursor.upperBound : nullptr}) {
        if (bound == nullptr) {
            continue;
        }
        const KeyPart part = boundKey(first, argv[argument++], codePage);
        if (part.outcome == KeyPart::Outcome::NoRowMatches) {
            return false;
        }
        if (part.outcome == KeyPart::Outcome::Key) {
            *bound = part.bytes;
        }
    }
    cursor.tag.emplace(vtab.table->index()->cursor(tag.name));
    cursor.equalPrefix = prefix;
    if (!prefix.empty()) {
        return cursor.tag->seek(prefix, SeekMode::Exact);
    }
    return lower ? cursor.tag->seek(*lower, SeekMode::Near) || cursor.tag->valid()
                 : cursor.tag->first();
}

int filter(sqlite3_vtab_cursor* base, int shape, const char* tagName, int, sqlite3_value** argv) {
    auto& cursor = *static_cast<Cursor*>(base);
    VirtualTable& vtab = cursor.table();
    try {
        cursor.tag.reset();
        cursor.equalPrefix.clear();
        cursor.upperBound.reset();
        cursor.record.reset();
        cursor.atEnd = true;
        // Rows appended while the statement runs (by us or by others) are not part of it.
        cursor.lastRecord = vtab.table->table().recordCount();
        if (tagName != nullptr) {
            // The host may have rebuilt the index since the plan was made.
            const std::vector<KeyedTag> tags = vtab.tags();
            for (const KeyedTag& tag : tags) {
                if (tag.name == tagName) {
                    KeyPlan plan;
                    decodePlanShape(shape, plan);
                    if (!startSeek(cursor, tag, plan, argv)) {
                        return SQLITE_OK;
                    }
                    settle(cursor, false);
                    return SQLITE_OK;
                }
            }
        }
        cursor.recordNumber = 1;
        settle(cursor, false);
        return SQLITE_OK;
    } catch (const std::exception& error) {
        return fail(base->pVtab, error);
    }
}

int next(sqlite3_vtab_cursor* base) {
    auto& cursor = *static_cast<Cursor*>(base);
    try {
        settle(cursor, true);
        return SQLITE_OK;
    } catch (const std::exception& error) {
        return fail(base->pVtab, error);
    }
}

int eof(sqlite3_vtab_cursor* base) {
    return static_cast<Cursor*>(base)->atEnd ? 1 : 0;
}

void setText(sqlite3_context* context, const std::string& text) {
    sqlite3_result_text(context, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void setResult(sqlite3_context* context, const db::Value& value) {
    if (const auto* text = std::get_if<std::string>(&value)) {
        setText(context, *text);
    } else if (const auto* integer = std::get_if<std::int64_t>(&value)) {
        sqlite3_result_int64(context, *integer);
    } else if (const auto* real = std::get_if<double>(&value)) {
        sqlite3_result_double(context, *real);
    } else if (const auto* date = std::get_if<db::Date>(&value)) {
        setText(context, isoDate(*date));
    } else {
        sqlite3_result_null(context);
    }
}

// The common types decoded by field position: reading them by name costs a search through
// the fields for every column of every row. The rest (memos, variable-length fields) go
// through the record's own reading.
db::Value columnValue(const Record& record, const Table& table, std::size_t fieldIndex) {
    const FieldDescriptor& field = table.fields()[fieldIndex];
    if ((field.flags & kFieldNullable) != 0) {
        return record.value(field.name);
    }
    const FieldBytes bytes = FieldBytes(record.bytes()).subspan(field.offset, field.length);
    switch (field.type) {
        case FieldType::Character:
            if ((field.flags & kFieldBinary) != 0) {
                return record.value(field.name);
            }
            return platform::toUtf8(
                std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                table.codePage());
        case FieldType::Numeric:
        case FieldType::Float:
        case FieldType::Integer:
        case FieldType::Double:
        case FieldType::Currency:
        case FieldType::Date:
            return *decodeNumberOrDate(field, bytes);
        case FieldType::Logical: {
            const auto flag = decodeLogical(bytes);
            return flag ? db::Value(std::int64_t{*flag ? 1 : 0}) : db::Value();
        }
        default:
            return record.value(field.name);
    }
}

int column(sqlite3_vtab_cursor* base, sqlite3_context* context, int index) {
    auto& cursor = *static_cast<Cursor*>(base);
    if (sqlite3_vtab_nochange(context)) {
        return SQLITE_OK;  // an UPDATE that leaves this column alone
    }
    try {
        const VirtualTable& vtab = cursor.table();
        setResult(context, columnValue(*cursor.record, vtab.table->table(),
                                       vtab.fieldOfColumn[static_cast<std::size_t>(index)]));
        return SQLITE_OK;
    } catch (const std::exception& error) {
        return fail(base->pVtab, error);
    }
}

int rowid(sqlite3_vtab_cursor* base, sqlite3_int64* result) {
    *result = static_cast<Cursor*>(base)->recordNumber;
    return SQLITE_OK;
}

std::optional<platform::DateTimeParts> isoDateTime(std::string_view text) {
    platform::DateTimeParts parts;
    char tail = 0;
    const std::string copy(text);
    if (std::sscanf(copy.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &parts.year, &parts.month,
                    &parts.day, &parts.hour, &parts.minute, &parts.second, &tail) != 6) {
        return std::nullopt;
    }
    return parts;
}

// What SQL hands over, as the table engine takes it for this field.
db::Value fieldValue(const FieldDescriptor& field, sqlite3_value* value) {
    switch (sqlite3_value_type(value)) {
        case SQLITE_NULL:
            return {};
        case SQLITE_INTEGER:
            return static_cast<std::int64_t>(sqlite3_value_int64(value));
        case SQLITE_FLOAT:
            return sqlite3_value_double(value);
        default:
            break;
    }
    const auto* bytes = static_cast<const char*>(sqlite3_value_blob(value));
    std::string text(bytes == nullptr ? "" : bytes,
                     static_cast<std::size_t>(sqlite3_value_bytes(value)));
    if (field.type == FieldType::Date) {
        if (const auto date = parseIsoDate(text)) {
            return *date;
        }
    }
    return text;
}

bool sameAsStored(const Record& record, const FieldDescriptor& field, sqlite3_value* value) {
    const db::Value stored = record.value(field.name);
    const db::Value wanted = fieldValue(field, value);
    if (stored == wanted) {
        return true;
    }
    // Text compares as SQL CHAR does: trailing blanks do not count.
    const auto* a = std::get_if<std::string>(&stored);
    const auto* b = std::get_if<std::string>(&wanted);
    return a != nullptr && b != nullptr && field.type == FieldType::Character &&
           a->substr(0, a->find_last_not_of(' ') + 1) == b->substr(0, b->find_last_not_of(' ') + 1);
}

void setField(RecordEditor& editor, const FieldDescriptor& field, sqlite3_value* value) {
    db::Value converted = fieldValue(field, value);
    if (field.type == FieldType::DateTime) {
        if (const auto* text = std::get_if<std::string>(&converted)) {
            const auto parts = isoDateTime(*text);
            if (!parts && !text->empty()) {
                throw Error(fmt::format("Valor \"{}\" inválido para o campo {} (data e hora).",
                                        *text, field.name));
            }
            editor.setDateTime(field.name, parts);
            return;
        }
    }
    editor.setValue(field.name, converted);
}

int update(sqlite3_vtab* base, int argc, sqlite3_value** argv, sqlite3_int64* newRowid) {
    auto& vtab = *static_cast<VirtualTable*>(base);
    Table& table = vtab.table->table();
    try {
        if (argc == 1) {
            table.deleteRecord(static_cast<std::uint32_t>(sqlite3_value_int64(argv[0])));
            return SQLITE_OK;
        }
        const bool inserting = sqlite3_value_type(argv[0]) == SQLITE_NULL;
        if (sqlite3_value_type(argv[1]) != SQLITE_NULL &&
            (inserting || sqlite3_value_int64(argv[0]) != sqlite3_value_int64(argv[1]))) {
            throw Error(fmt::format("O número do registro da tabela {} não pode ser escolhido.",
                                    table.path().string()));
        }
        if (inserting) {
            RecordEditor editor = table.append();
            for (std::size_t i = 0; i < vtab.fieldOfColumn.size(); ++i) {
                if (sqlite3_value_type(argv[2 + i]) != SQLITE_NULL) {
                    setField(editor, vtab.fieldOf(static_cast<int>(i)), argv[2 + i]);
                }
            }
            *newRowid = editor.post();
            return SQLITE_OK;
        }
        const auto recordNumber = static_cast<std::uint32_t>(sqlite3_value_int64(argv[0]));
        RecordEditor editor = table.edit(recordNumber);
        const Record current = table.readRecord(recordNumber);
        for (std::size_t i = 0; i < vtab.fieldOfColumn.size(); ++i) {
            const FieldDescriptor& field = vtab.fieldOf(static_cast<int>(i));
            if (sqlite3_value_nochange(argv[2 + i]) || sameAsStored(current, field, argv[2 + i])) {
                continue;
            }
            setField(editor, field, argv[2 + i]);
        }
        editor.post();
        return SQLITE_OK;
    } catch (const std::exception& error) {
        return fail(base, error);
    }
}

sqlite3_module makeModule() {
    sqlite3_module module{};
    module.iVersion = 2;
    module.xCreate = connect;
    module.xConnect = connect;
    module.xBestIndex = bestIndex;
    module.xDisconnect = disconnect;
    module.xDestroy = disconnect;
    module.xOpen = open;
    module.xClose = close;
    module.xFilter = filter;
    module.xNext = next;
    module.xEof = eof;
    module.xColumn = column;
    module.xRowid = rowid;
    module.xUpdate = update;
    return module;
}

const sqlite3_module kModule = makeModule();

}  // namespace

void registerDbfModule(sqlite3* db, TablePathResolver resolve, DbfModuleStatistics* statistics) {
    auto* context = new ModuleContext{std::move(resolve), statistics};
    const int result = sqlite3_create_module_v2(
        db, "dbf", &kModule, context, [](void* data) { delete static_cast<ModuleContext*>(data); });
    if (result != SQLITE_OK) {
        throw Error(fmt::format("Não foi possível preparar o acesso SQL às tabelas DBF: {}",
                                sqlite3_errmsg(db)));
    }
}

}  // namespace db::dbf
