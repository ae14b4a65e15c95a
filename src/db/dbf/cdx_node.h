#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// One 512-byte node of a compact (FoxPro) index, decoded to whole keys and back.
//
// Interior node: attributes, key count, left and right sibling, then fixed entries of
// key + record number + child offset (both big-endian). Leaf node: the same 12 bytes, free
// space, the bit layout of its entries, then little-endian bit-packed entries (record number,
// bytes shared with the previous key, trailing pad bytes dropped) growing from byte 24, while
// the remaining key bytes grow down from the end of the node.
namespace db::dbf::cdx {

inline constexpr std::size_t kPageSize = 512;
inline constexpr std::uint32_t kNoPage = 0xFFFFFFFFu;
using Page = std::array<std::uint8_t, kPageSize>;

// A node that cannot be what it claims; the caller names the file.
class FormatError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct KeyFormat {
    std::size_t length = 10;
    char pad = ' ';  // what trailing compression removes: blanks for text, NULs for numbers
};

struct KeyEntry {
    std::string key;  // always KeyFormat::length bytes
    std::uint32_t recordNumber = 0;
    std::uint32_t child = 0;  // interior nodes only
};

struct Node {
    bool leaf = true;
    bool root = false;
    std::uint32_t left = kNoPage;
    std::uint32_t right = kNoPage;
    std::vector<KeyEntry> entries;
};

inline constexpr std::uint16_t kAttributeRoot = 1;
inline constexpr std::uint16_t kAttributeLeaf = 2;

Node decodeNode(const Page& page, const KeyFormat& format);
bool fitsInNode(const Node& node, const KeyFormat& format);
// Precondition: fitsInNode(node, format).
Page encodeNode(const Node& node, const KeyFormat& format);

// A freed node: zeros, with the next free node's offset in the first four bytes.
Page encodeFreeNode(std::uint32_t nextFree);
// The next free offset when `page` has the free-node form; nothing otherwise.
bool decodeFreeNode(const Page& page, std::uint32_t& nextFree);

std::uint32_t readLittle32(const std::uint8_t* bytes);
void writeLittle32(std::uint8_t* bytes, std::uint32_t value);
std::uint16_t readLittle16(const std::uint8_t* bytes);
void writeLittle16(std::uint8_t* bytes, std::uint16_t value);

}  // namespace db::dbf::cdx
