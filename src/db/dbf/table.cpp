// A DBF table shared with the host ERP: reads, locked writes, indexes kept current.
#include "db/dbf/table.h"

#include "db/dbf/field_codec.h"

namespace db::dbf {

Table::Table(std::unique_ptr<TableFile> file) : file_(std::move(file)) {}
Table::Table(Table&&) noexcept = default;
Table& Table::operator=(Table&&) noexcept = default;
Table::~Table() = default;

Table Table::open(const std::filesystem::path& path, OpenMode mode) {
    return Table(TableFile::open(path, mode));
}

Table Table::create(const std::filesystem::path& path, const std::vector<FieldDescriptor>& fields,
                    TableFormat format, platform::CodePage codePage) {
    return Table(TableFile::create(path, fields, format, codePage));
}

const std::filesystem::path& Table::path() const {
    return file_->path();
}
const std::vector<FieldDescriptor>& Table::fields() const {
    return file_->fields();
}
std::optional<std::size_t> Table::fieldIndex(std::string_view name) const {
    return file_->findField(name);
}
platform::CodePage Table::codePage() const {
    return file_->codePage();
}
std::uint8_t Table::version() const {
    return file_->header().version;
}
bool Table::hasStructuralIndex() const {
    return (file_->header().tableFlags & kFlagStructuralIndex) != 0;
}

std::uint32_t Table::recordCount() const {
    return file_->recordCount();
}

Record Table::readRecord(std::uint32_t recordNumber) const {
    return Record(*file_, file_->readRecordBytes(recordNumber), recordNumber);
}

RecordEditor Table::edit(std::uint32_t recordNumber) {
    file_->readRecordBytes(recordNumber);  // refuses a record that does not exist
    file_->lockRecord(recordNumber);
    try {
        // Read again under the lock: the copy must be what the last writer left.
        return RecordEditor(*file_, recordNumber, file_->readRecordBytes(recordNumber));
    } catch (...) {
        file_->unlockRecord(recordNumber);
        throw;
    }
}

RecordEditor Table::append() {
    std::vector<std::uint8_t> bytes(file_->header().recordLength, ' ');
    for (const FieldDescriptor& field : file_->fields()) {
        encodeBlank(field, std::span<std::uint8_t>(bytes).subspan(field.offset, field.length));
    }
    return RecordEditor(*file_, 0, std::move(bytes));
}

void Table::setDeleted(std::uint32_t recordNumber, bool deleted) {
    RecordEditor editor = edit(recordNumber);
    editor.setDeleted(deleted);
    editor.post();
}

void Table::deleteRecord(std::uint32_t recordNumber) {
    setDeleted(recordNumber, true);
}
void Table::recallRecord(std::uint32_t recordNumber) {
    setDeleted(recordNumber, false);
}

void Table::attachIndex(std::unique_ptr<IndexMaintainer> index) {
    file_->attachIndex(std::move(index));
}

bool Table::hasInterruptedIndex() const {
    return file_->hasInterruptedIndex();
}

void Table::rebuildInterruptedIndexes() {
    file_->rebuildInterruptedIndexes();
}

void Table::setLockTimeout(std::chrono::milliseconds timeout) {
    file_->setLockTimeout(timeout);
}

}  // namespace db::dbf
