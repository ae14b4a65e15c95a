#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/backend.h"
#include "db/dbf/record_view.h"
#include "platform/date_time.h"

// One record read from a table, with its fields read by name (ignoring case). A Record must
// not outlive the Table it came from.
namespace db::dbf {

class TableFile;

class Record {
  public:
    Record(const TableFile& table, std::vector<std::uint8_t> bytes, std::uint32_t recordNumber);

    std::uint32_t recordNumber() const { return recordNumber_; }
    bool deleted() const { return !bytes_.empty() && bytes_[0] == '*'; }
    RecordView view() const;
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

    // UTF-8 as stored, trailing blanks kept: character fields and memo text decoded from the
    // table's code page (binary ones as they are), other types as their text.
    std::string text(std::string_view field) const;
    std::int64_t integer(std::string_view field) const;
    double real(std::string_view field) const;
    std::optional<db::Date> date(std::string_view field) const;
    std::optional<platform::DateTimeParts> dateTime(std::string_view field) const;
    std::optional<bool> logical(std::string_view field) const;
    // Only Visual FoxPro nullable fields can be null.
    bool isNull(std::string_view field) const;
    // The natural value: text, integer (N without decimals, I, L as 1/0), real, date; empty
    // for null, blank dates and blank logicals.
    db::Value value(std::string_view field) const;

  private:
    const TableFile* table_;
    std::vector<std::uint8_t> bytes_;
    std::uint32_t recordNumber_;
};

// Whether a field's null bit is set in the record's _NullFlags: nullable fields and
// Varchar/Varbinary fields take bits in field order (a variable-length field its length bit
// first, then its null bit).
bool nullFlagSet(const std::vector<FieldDescriptor>& fields, std::span<const std::uint8_t> record,
                 std::size_t fieldIndex);

}  // namespace db::dbf
