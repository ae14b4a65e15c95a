// One record read from a table, its fields read by name and decoded to UTF-8.
#include "db/dbf/record.h"

#include <fmt/format.h>

#include "db/dbf/field_codec.h"
#include "db/dbf/table_file.h"

namespace db::dbf {
namespace {

constexpr std::uint8_t kFieldNullable = 0x02;
constexpr std::uint8_t kFieldBinary = 0x04;
constexpr char kNullFlagsType = '0';

bool variableLength(const FieldDescriptor& field) {
    return field.type == FieldType::Varchar || field.type == FieldType::Varbinary;
}

bool memoLike(const FieldDescriptor& field) {
    return field.type == FieldType::Memo || field.type == FieldType::General ||
           field.type == FieldType::Blob || static_cast<char>(field.type) == 'P';
}

std::string decoded(const TableFile& table, const FieldDescriptor& field, std::string_view raw) {
    return (field.flags & kFieldBinary) != 0 ? std::string(raw)
                                             : platform::toUtf8(raw, table.codePage());
}

FieldBytes fieldBytes(const std::vector<std::uint8_t>& record, const FieldDescriptor& field) {
    return FieldBytes(record).subspan(field.offset, field.length);
}

}  // namespace

bool nullFlagSet(const std::vector<FieldDescriptor>& fields, std::span<const std::uint8_t> record,
                 std::size_t fieldIndex) {
    const FieldDescriptor& target = fields[fieldIndex];
    if ((target.flags & kFieldNullable) == 0) {
        return false;
    }
    const FieldDescriptor* flags = nullptr;
    for (const FieldDescriptor& field : fields) {
        if (static_cast<char>(field.type) == kNullFlagsType) {
            flags = &field;
        }
    }
    if (flags == nullptr) {
        return false;
    }
    std::size_t bit = 0;
    for (std::size_t i = 0; i < fieldIndex; ++i) {
        bit += (variableLength(fields[i]) ? 1 : 0) + ((fields[i].flags & kFieldNullable) ? 1 : 0);
    }
    bit += variableLength(target) ? 1 : 0;
    if (bit / 8 >= flags->length || flags->offset + flags->length > record.size()) {
        return false;
    }
    return (record[flags->offset + bit / 8] >> (bit % 8)) & 1;
}

Record::Record(const TableFile& table, std::vector<std::uint8_t> bytes, std::uint32_t recordNumber)
    : table_(&table), bytes_(std::move(bytes)), recordNumber_(recordNumber) {}

RecordView Record::view() const {
    return table_->view(bytes_, recordNumber_);
}

std::string Record::text(std::string_view name) const {
    const FieldDescriptor& field = table_->field(name);
    const FieldBytes bytes = fieldBytes(bytes_, field);
    if (field.type == FieldType::Character || field.type == FieldType::Varchar) {
        return decoded(*table_, field, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    }
    if (memoLike(field)) {
        return decoded(*table_, field, table_->readMemo(bytes));
    }
    return formatAsText(field, bytes);
}

std::int64_t Record::integer(std::string_view name) const {
    const FieldDescriptor& field = table_->field(name);
    if (field.type == FieldType::Logical) {
        return decodeLogical(fieldBytes(bytes_, field)).value_or(false) ? 1 : 0;
    }
    return decodeInteger(field, fieldBytes(bytes_, field));
}

double Record::real(std::string_view name) const {
    const FieldDescriptor& field = table_->field(name);
    return decodeNumber(field, fieldBytes(bytes_, field));
}

std::optional<db::Date> Record::date(std::string_view name) const {
    const FieldDescriptor& field = table_->field(name);
    return decodeDate(field, fieldBytes(bytes_, field));
}

std::optional<platform::DateTimeParts> Record::dateTime(std::string_view name) const {
    const FieldDescriptor& field = table_->field(name);
    return decodeDateTime(field, fieldBytes(bytes_, field));
}

std::optional<bool> Record::logical(std::string_view name) const {
    const FieldDescriptor& field = table_->field(name);
    return decodeLogical(fieldBytes(bytes_, field));
}

bool Record::isNull(std::string_view name) const {
    const FieldDescriptor& field = table_->field(name);
    return nullFlagSet(table_->fields(), bytes_,
                       static_cast<std::size_t>(&field - table_->fields().data()));
}

db::Value Record::value(std::string_view name) const {
    if (isNull(name)) {
        return {};
    }
    const FieldDescriptor& field = table_->field(name);
    const FieldBytes bytes = fieldBytes(bytes_, field);
    switch (field.type) {
        case FieldType::Numeric:
        case FieldType::Float:
        case FieldType::Integer:
        case FieldType::Double:
        case FieldType::Currency:
        case FieldType::Date:
            return *decodeNumberOrDate(field, bytes);
        case FieldType::DateTime: {
            const auto parts = decodeDateTime(field, bytes);
            return parts ? db::Value(fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", parts->year,
                                                 parts->month, parts->day, parts->hour,
                                                 parts->minute, parts->second))
                         : db::Value();
        }
        case FieldType::Logical: {
            const auto flag = decodeLogical(bytes);
            return flag ? db::Value(std::int64_t{*flag ? 1 : 0}) : db::Value();
        }
        default:
            return text(name);
    }
}

}  // namespace db::dbf
