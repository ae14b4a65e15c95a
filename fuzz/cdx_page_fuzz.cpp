// The compound index reader: one node decoded on its own (and, when sound, encoded and decoded
// back to the same entries), then the whole input opened as a .cdx whose every tag is walked
// both ways, sought and checked. Whatever the bytes, reading ends or throws db::Error.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "db/backend.h"
#include "db/dbf/cdx_file.h"

namespace {

using namespace db::dbf;

const std::vector<FieldDescriptor> kFields = {
    {"CODIGO_CTE", FieldType::Character, 1, 9, 0, 0},
    {"SERIE_CTE", FieldType::Character, 10, 3, 0, 0},
    {"VALOR", FieldType::Numeric, 13, 12, 2, 0},
    {"DATA", FieldType::Date, 25, 8, 0, 0},
};

void checkNodeRoundTrip(const std::uint8_t* data, std::size_t size) {
    if (size < cdx::kPageSize + 2) {
        return;
    }
    const cdx::KeyFormat format{1u + data[0] % kMaxKeyLength, (data[1] & 1) != 0 ? ' ' : '\0'};
    cdx::Page page{};
    std::copy_n(data + 2, cdx::kPageSize, page.begin());
    cdx::Node node;
    try {
        node = cdx::decodeNode(page, format);
    } catch (const cdx::FormatError&) {
        return;
    }
    if (!cdx::fitsInNode(node, format)) {
        return;  // another writer's packing may be tighter than ours
    }
    const cdx::Node again = cdx::decodeNode(cdx::encodeNode(node, format), format);
    if (again.entries.size() != node.entries.size()) {
        __builtin_trap();
    }
    for (std::size_t i = 0; i < node.entries.size(); ++i) {
        const cdx::KeyEntry& a = node.entries[i];
        const cdx::KeyEntry& b = again.entries[i];
        if (a.key != b.key || a.recordNumber != b.recordNumber ||
            (!node.leaf && a.child != b.child)) {
            __builtin_trap();
        }
    }
}

void walkFile(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("cdx_page_fuzz_" + std::to_string(::getpid()) + ".cdx");
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    try {
        const CdxFile file(path, kFields, CdxFile::Access::ReadOnly);
        file.verify();
        for (const CdxTag& tag : file.tags()) {
            try {
                CdxCursor cursor = file.cursor(tag.name);
                for (bool ok = cursor.first(); ok; ok = cursor.next()) {
                }
                for (bool ok = cursor.last(); ok; ok = cursor.previous()) {
                }
                cursor.seek("000000100", SeekMode::Near);
                cursor.seek(encodeNumericKey(1.5), SeekMode::Exact);
            } catch (const db::Error&) {
            }
        }
    } catch (const db::Error&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    checkNodeRoundTrip(data, size);
    walkFile(data, size);
    return 0;
}
