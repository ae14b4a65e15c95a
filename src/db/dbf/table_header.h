#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "db/dbf/record_view.h"
#include "platform/code_page.h"

// The fixed part of a .dbf file: the 32-byte prefix, one 32-byte descriptor per field, the 0x0D
// terminator and, in Visual FoxPro tables, the 263-byte database backlink.
namespace db::dbf {

enum class TableFormat { DBase3, FoxPro2, VisualFoxPro };

inline constexpr std::size_t kHeaderPrefixSize = 32;
inline constexpr std::size_t kDescriptorSize = 32;
inline constexpr std::size_t kBacklinkSize = 263;
inline constexpr std::size_t kUpdateDateOffset = 1;
inline constexpr std::size_t kRecordCountOffset = 4;
inline constexpr std::uint8_t kHeaderTerminator = 0x0D;
inline constexpr std::uint8_t kEndOfFile = 0x1A;
inline constexpr std::uint8_t kFlagStructuralIndex = 0x01;
inline constexpr std::uint8_t kFlagMemo = 0x02;

struct TableHeader {
    std::array<std::uint8_t, kHeaderPrefixSize> prefix{};  // as stored; rewritten fields overlay it
    std::uint8_t version = 0x03;
    std::uint32_t recordCount = 0;  // as stored: it may promise more rows than the file holds
    std::uint16_t headerLength = 0;
    std::uint16_t recordLength = 0;
    std::uint8_t tableFlags = 0;
    std::uint8_t languageDriver = 0;
    std::vector<FieldDescriptor> fields;
    // What a rewrite must keep but the engine does not interpret: each descriptor as stored
    // (auto-increment counters, reserved bytes) and the bytes after the terminator.
    std::vector<std::array<std::uint8_t, kDescriptorSize>> storedDescriptors;
    std::vector<std::uint8_t> trailer;

    bool visualFoxPro() const { return version >= 0x30 && version <= 0x32; }
    bool hasMemoFields() const;
    // Whole records between the header and the end of a file of `fileSize` bytes.
    std::uint32_t recordsInFile(std::uint64_t fileSize) const;
};

// The field named `name`, ignoring case.
std::optional<std::size_t> findField(const std::vector<FieldDescriptor>& fields,
                                     std::string_view name);

// The header length stored in the prefix (bytes 8-9); the whole header is that long.
std::uint16_t storedHeaderLength(std::span<const std::uint8_t> prefix);

// Parses and checks a whole header; anything a record read could trip over is refused with a
// db::Error naming `fileName`.
TableHeader parseTableHeader(std::span<const std::uint8_t> header, const std::string& fileName);

// The layout of a new, empty table. Fixed-size types get their own width whatever the
// descriptor says; character fields may be up to 65535 wide.
TableHeader newTableHeader(const std::vector<FieldDescriptor>& fields, TableFormat format,
                           platform::CodePage codePage, const std::string& fileName);

// The header bytes: the stored prefix (update date included) with the fields above laid over.
std::vector<std::uint8_t> serializeTableHeader(const TableHeader& header);

// Today's date (local time) as the three YY MM DD bytes of the prefix.
std::array<std::uint8_t, 3> todayAsUpdateDate();

}  // namespace db::dbf
