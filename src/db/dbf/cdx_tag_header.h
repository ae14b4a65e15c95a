#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "db/dbf/cdx_node.h"

// The 1024-byte header in front of every tag, and of the tag directory (the file header).
namespace db::dbf::cdx {

inline constexpr std::size_t kTagHeaderSize = 1024;
using TagHeaderBytes = std::array<std::uint8_t, kTagHeaderSize>;

inline constexpr std::uint8_t kOptionUnique = 0x01;
inline constexpr std::uint8_t kOptionForClause = 0x08;
inline constexpr std::uint8_t kOptionCompact = 0x20;
inline constexpr std::uint8_t kOptionCompound = 0x40;
inline constexpr std::uint8_t kOptionDirectory = 0x80;

// Tag names are keys of the directory: ten bytes, upper case, blank padded.
inline constexpr std::size_t kTagNameLength = 10;

struct TagHeader {
    std::uint32_t root = kNoPage;
    std::uint32_t freeList = kNoPage;
    std::uint32_t version = 0;
    std::uint16_t keyLength = 0;
    std::uint8_t options = kOptionCompact | kOptionCompound;
    bool descending = false;
    std::string keyExpression;
    std::string forExpression;

    bool unique() const { return (options & kOptionUnique) != 0; }
};

// Throws FormatError for lengths and expressions that cannot be right.
TagHeader decodeTagHeader(const TagHeaderBytes& bytes);
TagHeaderBytes encodeTagHeader(const TagHeader& header);

}  // namespace db::dbf::cdx
