// Decodes and encodes one 512-byte node of a compact FoxPro index.
#include "db/dbf/cdx_node.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cstring>

namespace db::dbf::cdx {
namespace {

constexpr std::size_t kNodeHeader = 12;  // attributes, count, left, right
constexpr std::size_t kLeafHeader = 24;  // ... plus free space and the entry bit layout
constexpr std::size_t kLeafArea = kPageSize - kLeafHeader;
constexpr std::size_t kInteriorArea = kPageSize - kNodeHeader;

struct LeafLayout {
    unsigned recordBits = 0;
    unsigned duplicateBits = 0;
    unsigned trailingBits = 0;
    unsigned entryBytes = 0;
};

// Counts are as wide as the key length needs; record numbers take the rest of whole bytes.
LeafLayout leafLayout(std::size_t keyLength, std::uint32_t largestRecord) {
    LeafLayout layout;
    layout.duplicateBits = layout.trailingBits = static_cast<unsigned>(std::bit_width(keyLength));
    const unsigned counts = layout.duplicateBits + layout.trailingBits;
    const unsigned needed = std::max(1u, static_cast<unsigned>(std::bit_width(largestRecord)));
    layout.entryBytes = (needed + counts + 7) / 8;
    layout.recordBits = std::min(32u, layout.entryBytes * 8 - counts);
    return layout;
}

std::uint32_t readBig32(const std::uint8_t* bytes) {
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
           (std::uint32_t{bytes[2]} << 8) | bytes[3];
}

void writeBig32(std::uint8_t* bytes, std::uint32_t value) {
    bytes[0] = static_cast<std::uint8_t>(value >> 24);
    bytes[1] = static_cast<std::uint8_t>(value >> 16);
    bytes[2] = static_cast<std::uint8_t>(value >> 8);
    bytes[3] = static_cast<std::uint8_t>(value);
}

std::uint32_t lowMask(unsigned bits) {
    return bits >= 32 ? 0xFFFFFFFFu : (std::uint32_t{1} << bits) - 1;
}

struct Compressed {
    std::size_t duplicate = 0;
    std::size_t trailing = 0;
};

std::vector<Compressed> compress(const Node& node, const KeyFormat& format) {
    std::vector<Compressed> out;
    out.reserve(node.entries.size());
    const std::string* previous = nullptr;
    for (const KeyEntry& entry : node.entries) {
        const std::string& key = entry.key;
        Compressed c;
        while (c.trailing < key.size() && key[key.size() - 1 - c.trailing] == format.pad) {
            ++c.trailing;
        }
        if (previous != nullptr) {
            // Shared bytes come only from what the previous key kept: readers rebuild it
            // without its trailing pad before copying.
            const std::size_t limit =
                std::min(key.size() - c.trailing, previous->size() - out.back().trailing);
            while (c.duplicate < limit && key[c.duplicate] == (*previous)[c.duplicate]) {
                ++c.duplicate;
            }
        }
        out.push_back(c);
        previous = &key;
    }
    return out;
}

std::uint32_t largestRecord(const Node& node) {
    std::uint32_t largest = 0;
    for (const KeyEntry& entry : node.entries) {
        largest = std::max(largest, entry.recordNumber);
    }
    return largest;
}

std::size_t leafBytesUsed(const Node& node, const KeyFormat& format,
                          const std::vector<Compressed>& compressed, const LeafLayout& layout) {
    std::size_t used = node.entries.size() * layout.entryBytes;
    for (const Compressed& c : compressed) {
        used += format.length - c.duplicate - c.trailing;
    }
    return used;
}

Node decodeInterior(const Page& page, const KeyFormat& format, std::size_t count) {
    Node node;
    const std::size_t entrySize = format.length + 8;
    if (count * entrySize > kInteriorArea) {
        throw FormatError(fmt::format("nó interno com {} chaves não cabe na página", count));
    }
    node.entries.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* at = page.data() + kNodeHeader + i * entrySize;
        KeyEntry entry;
        entry.key.assign(reinterpret_cast<const char*>(at), format.length);
        entry.recordNumber = readBig32(at + format.length);
        entry.child = readBig32(at + format.length + 4);
        node.entries.push_back(std::move(entry));
    }
    return node;
}

Node decodeLeaf(const Page& page, const KeyFormat& format, std::size_t count) {
    LeafLayout layout;
    const std::uint32_t recordMask = readLittle32(page.data() + 14);
    const std::uint8_t duplicateMask = page[18];
    const std::uint8_t trailingMask = page[19];
    layout.recordBits = page[20];
    layout.duplicateBits = page[21];
    layout.trailingBits = page[22];
    layout.entryBytes = page[23];
    if (layout.recordBits < 1 || layout.recordBits > 32 || layout.duplicateBits < 1 ||
        layout.duplicateBits > 8 || layout.trailingBits < 1 || layout.trailingBits > 8 ||
        layout.entryBytes < 1 || layout.entryBytes > 8 ||
        layout.recordBits + layout.duplicateBits + layout.trailingBits > layout.entryBytes * 8 ||
        recordMask != lowMask(layout.recordBits) ||
        duplicateMask != lowMask(layout.duplicateBits) ||
        trailingMask != lowMask(layout.trailingBits)) {
        throw FormatError("folha com formato de entradas inválido");
    }
    const std::size_t entriesEnd = kLeafHeader + count * layout.entryBytes;
    if (entriesEnd > kPageSize) {
        throw FormatError(fmt::format("folha com {} chaves não cabe na página", count));
    }
    Node node;
    node.entries.reserve(count);
    std::size_t keyEnd = kPageSize;
    const std::string* previous = nullptr;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint64_t packed = 0;
        const std::uint8_t* at = page.data() + kLeafHeader + i * layout.entryBytes;
        for (unsigned b = 0; b < layout.entryBytes; ++b) {
            packed |= std::uint64_t{at[b]} << (8 * b);
        }
        KeyEntry entry;
        entry.recordNumber = static_cast<std::uint32_t>(packed & recordMask);
        const std::size_t duplicate = (packed >> layout.recordBits) & duplicateMask;
        const std::size_t trailing =
            (packed >> (layout.recordBits + layout.duplicateBits)) & trailingMask;
        if (duplicate + trailing > format.length || (previous == nullptr && duplicate != 0)) {
            throw FormatError("folha com contagem de compressão inválida");
        }
        const std::size_t stored = format.length - duplicate - trailing;
        if (keyEnd < entriesEnd + stored) {
            throw FormatError("folha com chaves além do limite do nó");
        }
        keyEnd -= stored;
        entry.key.reserve(format.length);
        if (previous != nullptr) {
            entry.key.assign(*previous, 0, duplicate);
        }
        entry.key.append(reinterpret_cast<const char*>(page.data() + keyEnd), stored);
        entry.key.append(trailing, format.pad);
        node.entries.push_back(std::move(entry));
        previous = &node.entries.back().key;
    }
    return node;
}

}  // namespace

std::uint32_t readLittle32(const std::uint8_t* bytes) {
    return std::uint32_t{bytes[0]} | (std::uint32_t{bytes[1]} << 8) |
           (std::uint32_t{bytes[2]} << 16) | (std::uint32_t{bytes[3]} << 24);
}

void writeLittle32(std::uint8_t* bytes, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

std::uint16_t readLittle16(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

void writeLittle16(std::uint8_t* bytes, std::uint16_t value) {
    bytes[0] = static_cast<std::uint8_t>(value);
    bytes[1] = static_cast<std::uint8_t>(value >> 8);
}

Node decodeNode(const Page& page, const KeyFormat& format) {
    const std::uint16_t attributes = readLittle16(page.data());
    if (attributes > (kAttributeRoot | kAttributeLeaf)) {
        throw FormatError(fmt::format("nó com atributos inválidos ({})", attributes));
    }
    const std::size_t count = readLittle16(page.data() + 2);
    const bool leaf = (attributes & kAttributeLeaf) != 0;
    Node node = leaf ? decodeLeaf(page, format, count) : decodeInterior(page, format, count);
    node.leaf = leaf;
    node.root = (attributes & kAttributeRoot) != 0;
    node.left = readLittle32(page.data() + 4);
    node.right = readLittle32(page.data() + 8);
    return node;
}

bool fitsInNode(const Node& node, const KeyFormat& format) {
    if (!node.leaf) {
        return node.entries.size() * (format.length + 8) <= kInteriorArea;
    }
    const LeafLayout layout = leafLayout(format.length, largestRecord(node));
    return leafBytesUsed(node, format, compress(node, format), layout) <= kLeafArea;
}

Page encodeNode(const Node& node, const KeyFormat& format) {
    Page page{};
    writeLittle16(page.data(), static_cast<std::uint16_t>((node.leaf ? kAttributeLeaf : 0) |
                                                          (node.root ? kAttributeRoot : 0)));
    writeLittle16(page.data() + 2, static_cast<std::uint16_t>(node.entries.size()));
    writeLittle32(page.data() + 4, node.left);
    writeLittle32(page.data() + 8, node.right);
    if (!node.leaf) {
        std::uint8_t* at = page.data() + kNodeHeader;
        for (const KeyEntry& entry : node.entries) {
            std::memcpy(at, entry.key.data(), format.length);
            writeBig32(at + format.length, entry.recordNumber);
            writeBig32(at + format.length + 4, entry.child);
            at += format.length + 8;
        }
        return page;
    }
    const LeafLayout layout = leafLayout(format.length, largestRecord(node));
    const std::vector<Compressed> compressed = compress(node, format);
    const std::size_t used = leafBytesUsed(node, format, compressed, layout);
    writeLittle16(page.data() + 12, static_cast<std::uint16_t>(kLeafArea - used));
    writeLittle32(page.data() + 14, lowMask(layout.recordBits));
    page[18] = static_cast<std::uint8_t>(lowMask(layout.duplicateBits));
    page[19] = static_cast<std::uint8_t>(lowMask(layout.trailingBits));
    page[20] = static_cast<std::uint8_t>(layout.recordBits);
    page[21] = static_cast<std::uint8_t>(layout.duplicateBits);
    page[22] = static_cast<std::uint8_t>(layout.trailingBits);
    page[23] = static_cast<std::uint8_t>(layout.entryBytes);
    std::size_t keyEnd = kPageSize;
    for (std::size_t i = 0; i < node.entries.size(); ++i) {
        const KeyEntry& entry = node.entries[i];
        const Compressed& c = compressed[i];
        const std::uint64_t packed =
            std::uint64_t{entry.recordNumber} | (std::uint64_t{c.duplicate} << layout.recordBits) |
            (std::uint64_t{c.trailing} << (layout.recordBits + layout.duplicateBits));
        std::uint8_t* at = page.data() + kLeafHeader + i * layout.entryBytes;
        for (unsigned b = 0; b < layout.entryBytes; ++b) {
            at[b] = static_cast<std::uint8_t>(packed >> (8 * b));
        }
        const std::size_t stored = format.length - c.duplicate - c.trailing;
        keyEnd -= stored;
        std::memcpy(page.data() + keyEnd, entry.key.data() + c.duplicate, stored);
    }
    return page;
}

Page encodeFreeNode(std::uint32_t nextFree) {
    Page page{};
    writeLittle32(page.data(), nextFree);
    return page;
}

bool decodeFreeNode(const Page& page, std::uint32_t& nextFree) {
    if (!std::all_of(page.begin() + 4, page.end(), [](std::uint8_t b) { return b == 0; })) {
        return false;
    }
    nextFree = readLittle32(page.data());
    return true;
}

}  // namespace db::dbf::cdx
