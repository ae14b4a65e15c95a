// Decodes and encodes the header in front of each index tag and the tag directory.
#include "db/dbf/cdx_tag_header.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

#include "db/dbf/key_expression.h"

namespace db::dbf::cdx {
namespace {

constexpr std::size_t kDescendingOffset = 502;
constexpr std::size_t kTotalPoolOffset = 504;
constexpr std::size_t kForPoolOffset = 506;
constexpr std::size_t kKeyPoolOffset = 510;
constexpr std::size_t kPoolStart = 512;
constexpr std::size_t kPoolSize = kTagHeaderSize - kPoolStart;
constexpr std::uint8_t kSignature = 1;

std::string poolString(const TagHeaderBytes& bytes, std::size_t from) {
    if (from >= kPoolSize) {
        return {};
    }
    const auto* start = reinterpret_cast<const char*>(bytes.data() + kPoolStart + from);
    return std::string(start, strnlen(start, kPoolSize - from));
}

}  // namespace

TagHeader decodeTagHeader(const TagHeaderBytes& bytes) {
    TagHeader header;
    header.root = readLittle32(bytes.data());
    header.freeList = readLittle32(bytes.data() + 4);
    header.version = readLittle32(bytes.data() + 8);
    header.keyLength = readLittle16(bytes.data() + 12);
    header.options = bytes[14];
    header.descending = readLittle16(bytes.data() + kDescendingOffset) != 0;
    if (header.keyLength == 0 || header.keyLength > kMaxKeyLength) {
        throw FormatError(fmt::format("tamanho de chave {} inválido", header.keyLength));
    }
    header.keyExpression = poolString(bytes, 0);
    std::size_t keyPool = readLittle16(bytes.data() + kKeyPoolOffset);
    if (keyPool == 0 || keyPool > kPoolSize) {
        keyPool = header.keyExpression.size() + 1;
    }
    if ((header.options & kOptionForClause) != 0) {
        header.forExpression = poolString(bytes, keyPool);
    }
    return header;
}

TagHeaderBytes encodeTagHeader(const TagHeader& header) {
    const std::size_t keyPool = header.keyExpression.size() + 1;
    const std::size_t forPool = header.forExpression.size() + 1;
    if (keyPool + forPool > kPoolSize) {
        throw FormatError("expressões do índice longas demais para o cabeçalho");
    }
    TagHeaderBytes bytes{};
    writeLittle32(bytes.data(), header.root);
    writeLittle32(bytes.data() + 4, header.freeList);
    writeLittle32(bytes.data() + 8, header.version);
    writeLittle16(bytes.data() + 12, header.keyLength);
    bytes[14] = static_cast<std::uint8_t>((header.options & ~kOptionForClause) |
                                          (header.forExpression.empty() ? 0 : kOptionForClause));
    bytes[15] = kSignature;
    writeLittle16(bytes.data() + kDescendingOffset, header.descending ? 1 : 0);
    writeLittle16(bytes.data() + kTotalPoolOffset, static_cast<std::uint16_t>(keyPool + forPool));
    writeLittle16(bytes.data() + kForPoolOffset, static_cast<std::uint16_t>(forPool));
    writeLittle16(bytes.data() + kKeyPoolOffset, static_cast<std::uint16_t>(keyPool));
    std::memcpy(bytes.data() + kPoolStart, header.keyExpression.data(),
                header.keyExpression.size());
    std::memcpy(bytes.data() + kPoolStart + keyPool, header.forExpression.data(),
                header.forExpression.size());
    return bytes;
}

}  // namespace db::dbf::cdx
