#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/backend.h"
#include "db/dbf/record_view.h"
#include "platform/date_time.h"

// Changes to one record, written by post(). Editing an existing record holds its lock from
// Table::edit() until post() or cancel() (or destruction); a new record is written by post()
// under the table's append lock. Values that do not fit a field are refused with a message
// naming the field and the table; text longer than a character field is cut, as xBase does.
namespace db::dbf {

class TableFile;

class RecordEditor {
  public:
    // Used by Table: recordNumber 0 starts a new blank record.
    RecordEditor(TableFile& table, std::uint32_t recordNumber, std::vector<std::uint8_t> bytes);
    RecordEditor(RecordEditor&& other) noexcept;
    RecordEditor& operator=(RecordEditor&&) = delete;
    RecordEditor(const RecordEditor&) = delete;
    RecordEditor& operator=(const RecordEditor&) = delete;
    ~RecordEditor();

    // 0 for a new record until it is posted.
    std::uint32_t recordNumber() const { return recordNumber_; }
    RecordView view() const;

    void setText(std::string_view field, std::string_view utf8);                // C, V, M
    void setNumber(std::string_view field, double value);                       // N F I B Y
    void setInteger(std::string_view field, std::int64_t value);                // N F I B Y
    void setDate(std::string_view field, const std::optional<db::Date>& date);  // D T
    void setDateTime(std::string_view field, const std::optional<platform::DateTimeParts>& value);
    void setLogical(std::string_view field, const std::optional<bool>& value);
    // Empty values blank the field; text goes into numeric, date (YYYYMMDD) and logical
    // fields only when it reads as one.
    void setValue(std::string_view field, const db::Value& value);
    void setDeleted(bool deleted);

    // Writes the record (and its memos) and releases the lock; returns the record number.
    // Nothing is written when nothing changed.
    std::uint32_t post();
    // Drops the changes and releases the lock.
    void cancel();

  private:
    void checkActive() const;
    const FieldDescriptor& editable(std::string_view name) const;
    std::span<std::uint8_t> bytesOf(const FieldDescriptor& field);
    [[noreturn]] void refuse(const FieldDescriptor& field, std::string_view value) const;
    void finish();

    TableFile* table_;
    std::uint32_t recordNumber_;
    std::vector<std::uint8_t> before_;
    std::vector<std::uint8_t> bytes_;
    std::map<std::size_t, std::string> pendingMemos_;  // field index -> text in the code page
    bool active_ = true;
};

}  // namespace db::dbf
