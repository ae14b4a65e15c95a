// Edits or appends one record under its lock and writes it on post.
#include "db/dbf/record_editor.h"

#include <fmt/format.h>

#include "db/dbf/field_codec.h"
#include "db/dbf/table_file.h"

namespace db::dbf {
namespace {

constexpr std::uint8_t kFieldBinary = 0x04;

bool numericType(FieldType type) {
    return type == FieldType::Numeric || type == FieldType::Float || type == FieldType::Integer ||
           type == FieldType::Double || type == FieldType::Currency;
}

bool memoType(FieldType type) {
    return type == FieldType::Memo;
}

FieldBytes textBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string describe(const db::Value& value) {
    return std::visit(
        [](const auto& held) -> std::string {
            using T = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return "vazio";
            } else if constexpr (std::is_same_v<T, std::string>) {
                return "\"" + held + "\"";
            } else if constexpr (std::is_same_v<T, db::Date>) {
                return fmt::format("{:02}/{:02}/{:04}", held.day, held.month, held.year);
            } else {
                return fmt::format("{}", held);
            }
        },
        value);
}

}  // namespace

RecordEditor::RecordEditor(TableFile& table, std::uint32_t recordNumber,
                           std::vector<std::uint8_t> bytes)
    : table_(&table), recordNumber_(recordNumber), before_(bytes), bytes_(std::move(bytes)) {}

RecordEditor::RecordEditor(RecordEditor&& other) noexcept
    : table_(other.table_),
      recordNumber_(other.recordNumber_),
      before_(std::move(other.before_)),
      bytes_(std::move(other.bytes_)),
      pendingMemos_(std::move(other.pendingMemos_)),
      active_(other.active_) {
    other.active_ = false;
}

RecordEditor::~RecordEditor() {
    if (active_) {
        finish();
    }
}

RecordView RecordEditor::view() const {
    return table_->view(bytes_, recordNumber_);
}

void RecordEditor::checkActive() const {
    if (!active_) {
        throw Error(fmt::format("A edição do registro da tabela {} já foi encerrada.",
                                table_->path().string()));
    }
}

const FieldDescriptor& RecordEditor::editable(std::string_view name) const {
    checkActive();
    return table_->field(name);
}

std::span<std::uint8_t> RecordEditor::bytesOf(const FieldDescriptor& field) {
    return std::span<std::uint8_t>(bytes_).subspan(field.offset, field.length);
}

void RecordEditor::refuse(const FieldDescriptor& field, std::string_view value) const {
    throw Error(fmt::format("O valor {} não pode ser gravado no campo {} ({} {}{}) da tabela {}.",
                            value, field.name, static_cast<char>(field.type), field.length,
                            field.decimals ? fmt::format(",{}", field.decimals) : std::string(),
                            table_->path().string()));
}

void RecordEditor::setText(std::string_view name, std::string_view utf8) {
    const FieldDescriptor& field = editable(name);
    if (field.type != FieldType::Character && !memoType(field.type)) {
        refuse(field, describe(std::string(utf8)));
    }
    std::string stored = (field.flags & kFieldBinary) != 0
                             ? std::string(utf8)
                             : platform::fromUtf8(utf8, table_->codePage());
    if (memoType(field.type)) {
        pendingMemos_[static_cast<std::size_t>(&field - table_->fields().data())] =
            std::move(stored);
        return;
    }
    encodeText(stored, bytesOf(field));
}

void RecordEditor::setNumber(std::string_view name, double value) {
    const FieldDescriptor& field = editable(name);
    if (!numericType(field.type) || !encodeNumber(field, value, bytesOf(field))) {
        refuse(field, fmt::format("{}", value));
    }
}

void RecordEditor::setInteger(std::string_view name, std::int64_t value) {
    const FieldDescriptor& field = editable(name);
    if (!numericType(field.type) || !encodeInteger(field, value, bytesOf(field))) {
        refuse(field, fmt::format("{}", value));
    }
}

void RecordEditor::setDate(std::string_view name, const std::optional<db::Date>& date) {
    const FieldDescriptor& field = editable(name);
    if (!encodeDate(field, date, bytesOf(field))) {
        refuse(field, date ? describe(*date) : "vazio");
    }
}

void RecordEditor::setDateTime(std::string_view name,
                               const std::optional<platform::DateTimeParts>& value) {
    const FieldDescriptor& field = editable(name);
    if (!encodeDateTime(field, value, bytesOf(field))) {
        refuse(field,
               value ? fmt::format("{:02}/{:02}/{:04} {:02}:{:02}:{:02}", value->day, value->month,
                                   value->year, value->hour, value->minute, value->second)
                     : "vazio");
    }
}

void RecordEditor::setLogical(std::string_view name, const std::optional<bool>& value) {
    const FieldDescriptor& field = editable(name);
    if (field.type != FieldType::Logical) {
        refuse(field, value ? (*value ? ".T." : ".F.") : "vazio");
    }
    encodeLogical(value, bytesOf(field));
}

void RecordEditor::setValue(std::string_view name, const db::Value& value) {
    const FieldDescriptor& field = editable(name);
    if (std::holds_alternative<std::monostate>(value)) {
        if (memoType(field.type)) {
            pendingMemos_[static_cast<std::size_t>(&field - table_->fields().data())].clear();
        } else {
            encodeBlank(field, bytesOf(field));
        }
        return;
    }
    if (const auto* integer = std::get_if<std::int64_t>(&value)) {
        if (field.type == FieldType::Logical && (*integer == 0 || *integer == 1)) {
            return setLogical(name, *integer == 1);
        }
        return setInteger(name, *integer);
    }
    if (const auto* real = std::get_if<double>(&value)) {
        return setNumber(name, *real);
    }
    if (const auto* date = std::get_if<db::Date>(&value)) {
        return setDate(name, *date);
    }
    const std::string& text = std::get<std::string>(value);
    const FieldBytes bytes = textBytes(text);
    if (numericType(field.type)) {
        if (isBlank(bytes)) {
            return encodeBlank(field, bytesOf(field));
        }
        if (const auto exact = decodeIntegerText(bytes)) {
            return setInteger(name, *exact);
        }
        if (const auto real = decodeNumericText(bytes)) {
            return setNumber(name, *real);
        }
        refuse(field, describe(value));
    }
    if (field.type == FieldType::Date) {
        if (isBlank(bytes)) {
            return setDate(name, std::nullopt);
        }
        if (const auto date = decodeDate(field, bytes)) {
            return setDate(name, date);
        }
        refuse(field, describe(value));
    }
    if (field.type == FieldType::Logical) {
        const auto flag = decodeLogical(bytes);
        if (flag || isBlank(bytes)) {
            return setLogical(name, flag);
        }
        refuse(field, describe(value));
    }
    setText(name, text);
}

void RecordEditor::setDeleted(bool deleted) {
    checkActive();
    bytes_[0] = deleted ? '*' : ' ';
}

std::uint32_t RecordEditor::post() {
    checkActive();
    if (recordNumber_ != 0 && bytes_ == before_ && pendingMemos_.empty()) {
        finish();
        return recordNumber_;
    }
    table_->checkWritable();
    for (const auto& [index, text] : pendingMemos_) {
        const FieldDescriptor& field = table_->fields()[index];
        encodeMemoBlock(text.empty() ? 0 : table_->writeMemo(text), bytesOf(field));
    }
    pendingMemos_.clear();
    if (recordNumber_ == 0) {
        recordNumber_ = table_->appendRecord(bytes_);
    } else {
        table_->updateRecord(recordNumber_, before_, bytes_);
    }
    finish();
    return recordNumber_;
}

void RecordEditor::cancel() {
    if (active_) {
        finish();
    }
}

void RecordEditor::finish() {
    active_ = false;
    if (recordNumber_ != 0) {
        table_->unlockRecord(recordNumber_);
    }
}

}  // namespace db::dbf
