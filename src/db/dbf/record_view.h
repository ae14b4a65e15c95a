#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/code_page.h"

// What the table and its indexes share about one record: the field layout and the raw bytes.
namespace db::dbf {

enum class FieldType : char {
    Character = 'C',
    Numeric = 'N',
    Float = 'F',
    Date = 'D',
    Logical = 'L',
    Memo = 'M',
    Integer = 'I',
    Double = 'B',
    Currency = 'Y',
    DateTime = 'T',
    General = 'G',
    Varchar = 'V',
    Varbinary = 'Q',
    Blob = 'W',
};

struct FieldDescriptor {
    std::string name;  // as stored, upper case, without the NUL padding
    FieldType type = FieldType::Character;
    std::uint32_t offset = 0;  // from the start of the record, the deleted flag being byte 0
    std::uint16_t length = 0;
    std::uint8_t decimals = 0;
    std::uint8_t flags = 0;  // Visual FoxPro field flags (system, nullable, binary)
};

// One record as stored: byte 0 is the deleted flag ('*' deleted, ' ' live).
struct RecordView {
    const std::vector<FieldDescriptor>* fields = nullptr;
    std::span<const std::uint8_t> bytes;
    std::uint32_t recordNumber = 0;  // 1-based
    platform::CodePage codePage = platform::CodePage::Windows1252;

    bool deleted() const { return !bytes.empty() && bytes[0] == '*'; }
};

}  // namespace db::dbf

namespace db::dbf {

// The next record of a table, nullptr after the last; the view stays valid until the next call.
using RecordSource = std::function<const RecordView*()>;

// The table's indexes, kept correct by the table on every append and edit. FoxPro leaves a
// deleted record's keys in place, so deleting is an edit of the flag byte.
class IndexMaintainer {
  public:
    virtual ~IndexMaintainer() = default;
    // Throws std::runtime_error naming the tag when a key or FOR expression cannot be
    // evaluated; the table then refuses the write before touching any file.
    virtual void checkWritable() const = 0;
    // Called under the table's header lock, before the record is written: another program's
    // write in progress is then finished, so a tree that does not hold together is really
    // damaged and the write is refused (std::runtime_error naming the file).
    virtual void checkIntact() const {}
    virtual void recordAppended(const RecordView& record) = 0;
    virtual void recordChanged(const RecordView& before, const RecordView& after) = 0;

    // Around one write, under the table's header lock: beginChange takes the index's own
    // lock, runs checkIntact and leaves a durable mark that a change is under way (db::Error
    // when the lock is not granted in time); endChange(true) makes the change durable and
    // clears the mark, endChange(false) only lets go, leaving the mark for the next open.
    virtual void beginChange(std::chrono::milliseconds /*timeout*/) { checkIntact(); }
    virtual void endChange(bool /*complete*/) {}
    // A change was cut short (the writer died): the index no longer matches the table.
    virtual bool interrupted() const { return false; }
    // Rebuilds the index over every record of the table (under its header lock).
    virtual void rebuild(const RecordSource& /*records*/) {}
};

}  // namespace db::dbf
