// The table header and record parser, with an optional memo file image: whatever the bytes,
// parsing either succeeds or throws db::Error, and a parsed header survives a rewrite.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "db/backend.h"
#include "db/dbf/field_codec.h"
#include "db/dbf/memo_file.h"
#include "db/dbf/record.h"
#include "db/dbf/table_header.h"

namespace {

using namespace db::dbf;

constexpr std::uint32_t kMaxRecords = 256;

void checkRewrite(const TableHeader& header) {
    const std::vector<std::uint8_t> bytes = serializeTableHeader(header);
    const TableHeader again = parseTableHeader(bytes, "fuzz.dbf");
    if (again.fields.size() != header.fields.size() || again.headerLength != header.headerLength ||
        again.recordLength != header.recordLength) {
        __builtin_trap();
    }
    for (std::size_t i = 0; i < header.fields.size(); ++i) {
        const FieldDescriptor& a = header.fields[i];
        const FieldDescriptor& b = again.fields[i];
        if (a.name != b.name || a.type != b.type || a.offset != b.offset || a.length != b.length) {
            __builtin_trap();
        }
    }
}

void readFields(const TableHeader& header, std::span<const std::uint8_t> record,
                std::span<const std::uint8_t> memo, MemoFormat memoFormat) {
    for (std::size_t i = 0; i < header.fields.size(); ++i) {
        const FieldDescriptor& field = header.fields[i];
        const auto bytes = record.subspan(field.offset, field.length);
        decodeNumber(field, bytes);
        decodeInteger(field, bytes);
        decodeDate(field, bytes);
        decodeDateTime(field, bytes);
        decodeLogical(bytes);
        formatAsText(field, bytes);
        nullFlagSet(header.fields, record, i);
        if (field.type == FieldType::Memo) {
            const auto block = decodeMemoBlock(bytes);
            if (block && *block != 0 && !memo.empty()) {
                try {
                    parseMemo(memo, memoFormat, *block, "fuzz.fpt");
                } catch (const db::Error&) {
                }
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Byte 0 picks the memo format, bytes 1-2 how much of the rest is the table.
    if (size < 3) {
        return 0;
    }
    const MemoFormat memoFormat = data[0] & 1 ? MemoFormat::DBase3 : MemoFormat::FoxPro;
    const std::size_t tableSize = std::min<std::size_t>(data[1] | (data[2] << 8), size - 3);
    const std::span<const std::uint8_t> table(data + 3, tableSize);
    const std::span<const std::uint8_t> memo(data + 3 + tableSize, size - 3 - tableSize);
    if (table.size() < kHeaderPrefixSize) {
        return 0;
    }
    try {
        const std::uint16_t headerLength = storedHeaderLength(table);
        if (headerLength > table.size()) {
            return 0;
        }
        const TableHeader header = parseTableHeader(
            table.first(std::max<std::size_t>(headerLength, kHeaderPrefixSize)), "fuzz.dbf");
        checkRewrite(header);
        const std::uint32_t records = std::min<std::uint32_t>(
            {header.recordCount, header.recordsInFile(table.size()), kMaxRecords});
        for (std::uint32_t n = 0; n < records; ++n) {
            readFields(header,
                       table.subspan(header.headerLength + std::size_t{n} * header.recordLength,
                                     header.recordLength),
                       memo, memoFormat);
        }
    } catch (const db::Error&) {
    }
    return 0;
}
