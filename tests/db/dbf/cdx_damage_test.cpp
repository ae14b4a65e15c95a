// Damaged compound index files are reported naming the file: no crash, hang or write.
#include <unistd.h>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "db/backend.h"
#include "db/dbf/cdx_file.h"
#include "db/dbf/cdx_tag_header.h"

namespace db::dbf {
namespace {

namespace fs = std::filesystem;
using cdx::kPageSize;

// Offsets count from the start of the record, where byte 0 is the deletion flag, so the first
// field begins at 1. The widths 9 + 3 + 10 then make a 23-byte record, which recordBytes must keep
// to.
const std::vector<FieldDescriptor> kFields = {
    {"CODIGO_CTE", FieldType::Character, 1, 9, 0, 0},
    {"SERIE_CTE", FieldType::Character, 10, 3, 0, 0},
    {"VALOR", FieldType::Numeric, 13, 10, 2, 0},
};

// Multiplying by 7919 scatters the codes so that keys do not arrive in order: record 1 gets
// 000007919 and record 13 gets 102947 % 100000 = 000002947. Since 7919 shares no factor with
// 100000, no code repeats within the 2000 records.
std::vector<std::uint8_t> recordBytes(int i) {
    const std::string text =
        fmt::format(" {:09}{:03}{:10.2f}", (i * 7919) % 100000, i % 4, i * 0.25);
    return {text.begin(), text.end()};
}

// Where the parts of a sound file are, found with the node decoder.
struct Layout {
    // Each member is a byte offset from the start of the file.
    std::uint32_t directoryRoot = 0;
    std::uint32_t tagHeader = 0;
    std::uint32_t root = 0;
    std::uint32_t firstLeaf = 0;
    std::uint32_t secondLeaf = 0;
    std::uint32_t lastLeaf = 0;
};

using Bytes = std::string;

std::uint32_t little32(const Bytes& bytes, std::size_t at) {
    return cdx::readLittle32(reinterpret_cast<const std::uint8_t*>(bytes.data() + at));
}
void putLittle16(Bytes& bytes, std::size_t at, std::uint16_t value) {
    cdx::writeLittle16(reinterpret_cast<std::uint8_t*>(bytes.data() + at), value);
}
void putLittle32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    cdx::writeLittle32(reinterpret_cast<std::uint8_t*>(bytes.data() + at), value);
}
// Stores the high byte first, as interior nodes keep their child pointers: 1000 becomes 00 00 03
// E8. The cases below write at 12 + 12 + 4 = 28 bytes into the root, past the node header, the
// first 12-byte key and its record number, which is the first child pointer.
void putBig32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<char>(value >> (24 - 8 * i));
    }
}
// Copies a whole page, so kPageSize bytes must exist from the offset on.
cdx::Page page(const Bytes& bytes, std::uint32_t at) {
    cdx::Page p{};
    std::copy_n(bytes.begin() + at, kPageSize, p.begin());
    return p;
}
void putPage(Bytes& bytes, std::uint32_t at, const cdx::Page& p) {
    std::copy(p.begin(), p.end(), bytes.begin() + at);
}

// The SIREGCTE key: 9 bytes of CODIGO_CTE plus 3 of SERIE_CTE, padded with blanks.
const cdx::KeyFormat kKeyFormat{12, ' '};

// Must run on the sound bytes, before any damage: neither loop guards against a bad or circular
// link.
Layout findLayout(const Bytes& bytes, std::uint32_t tagHeader) {
    Layout layout;
    layout.directoryRoot = little32(bytes, 0);
    layout.tagHeader = tagHeader;
    layout.root = little32(bytes, tagHeader);
    std::uint32_t at = layout.root;
    // Goes down by the first child until a leaf is reached. If the root is itself a leaf the loop
    // never runs and firstLeaf equals root, which the test rules out with an assertion.
    for (cdx::Node node = cdx::decodeNode(page(bytes, at), kKeyFormat); !node.leaf;
         node = cdx::decodeNode(page(bytes, at), kKeyFormat)) {
        at = node.entries.front().child;
    }
    layout.firstLeaf = at;
    layout.secondLeaf = cdx::decodeNode(page(bytes, at), kKeyFormat).right;
    // Follows the right links along the leaf level; the last leaf is the one whose link is
    // kNoPage.
    for (cdx::Node node = cdx::decodeNode(page(bytes, at), kKeyFormat); node.right != cdx::kNoPage;
         node = cdx::decodeNode(page(bytes, at), kKeyFormat)) {
        at = node.right;
    }
    layout.lastLeaf = at;
    return layout;
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct DamageCase {
    const char* name;
    std::function<void(Bytes&, const Layout&)> damage;
};

class CdxDamageTest : public ::testing::TestWithParam<DamageCase> {};

// Builds a sound index, damages a copy of its bytes in memory, writes that back, then tries
// opening, scanning, seeking and appending. At least one attempt must fail with a db::Error that
// holds the path, and the file must still equal the damaged bytes.
TEST_P(CdxDamageTest, IsReportedNamingTheFileWithoutCrashHangOrWrite) {
    const fs::path folder = fs::temp_directory_path() / fmt::format("cdx_damage_{}", ::getpid());
    fs::create_directories(folder);
    const fs::path path = folder / "SICTEREG.CDX";
    std::vector<std::vector<std::uint8_t>> records;
    for (int i = 1; i <= 2000; ++i) {
        records.push_back(recordBytes(i));
    }
    // Both outlive the calls of the source below, which hands out a pointer to view and refills it
    // for the next record.
    std::size_t next = 0;
    RecordView view;
    CdxFile::create(path, kFields,
                    {{"SIREGCTE", "CODIGO_CTE+SERIE_CTE", "", false, false},
                     {"VALOR", "VALOR", "", true, false}},
                    [&]() -> const RecordView* {
                        if (next == records.size()) {
                            return nullptr;
                        }
                        view = RecordView{&kFields, records[next],
                                          static_cast<std::uint32_t>(next + 1),
                                          platform::CodePage::Windows1252};
                        ++next;
                        return &view;
                    });
    std::uint32_t tagHeader = 0;
    {
        // The scope closes this handle before the file is rewritten. The check by verify shows
        // that later errors come from the damage and not from the build.
        CdxFile sound(path, kFields, CdxFile::Access::ReadOnly);
        tagHeader = sound.findTag("SIREGCTE")->headerOffset;
        ASSERT_TRUE(sound.verify().empty());
    }
    auto contents = [&] {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    };
    Bytes bytes = contents();
    const Layout layout = findLayout(bytes, tagHeader);
    ASSERT_NE(layout.firstLeaf, layout.root) << "the fixture needs interior nodes";
    GetParam().damage(bytes, layout);
    // The temporary stream is destroyed at the end of the statement, which flushes the bytes
    // before the index is opened again.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));

    int errors = 0;
    // Only db::Error counts as a report; another exception type escapes and fails the test.
    // Attempts are nested so that one failed operation does not keep the next from being tried.
    auto attempt = [&](const std::function<void()>& action) {
        try {
            action();
        } catch (const db::Error& error) {
            ++errors;
            EXPECT_NE(std::string(error.what()).find(path.string()), std::string::npos)
                << error.what();
        }
    };
    attempt([&] {
        CdxFile file(path, kFields, CdxFile::Access::ReadWrite);
        for (const CdxTag& tag : file.tags()) {
            attempt([&] {
                CdxCursor cursor = file.cursor(tag.name);
                // The body is empty because stepping alone makes the cursor read the nodes. The
                // backward pass below relies on left links, which a forward pass may not notice.
                for (bool ok = cursor.first(); ok; ok = cursor.next()) {
                }
            });
            attempt([&] {
                CdxCursor cursor = file.cursor(tag.name);
                for (bool ok = cursor.last(); ok; ok = cursor.previous()) {
                }
            });
            attempt([&] { file.cursor(tag.name).seek("000050000", SeekMode::Near); });
        }
        // Reached only when the open succeeds. The append must then fail before its first write,
        // or the byte comparison at the end fails.
        attempt([&] {
            const std::vector<std::uint8_t> added = recordBytes(2001);
            file.recordAppended(RecordView{&kFields, added, 2001, platform::CodePage::Windows1252});
        });
    });
    EXPECT_GT(errors, 0) << "damage went unnoticed";
    EXPECT_EQ(contents(), bytes) << "a damaged index was written";
    fs::remove_all(folder);
}

// Decodes, changes and encodes the node again, so the page stays well formed and only its meaning
// is wrong. The directory has another key length and must pass its own format.
void setNode(Bytes& bytes, std::uint32_t at, const std::function<void(cdx::Node&)>& change,
             const cdx::KeyFormat& format = kKeyFormat) {
    cdx::Node node = cdx::decodeNode(page(bytes, at), format);
    change(node);
    putPage(bytes, at, cdx::encodeNode(node, format));
}

// Apart from the directory and whole-file cases, the damage goes to the SIREGCTE tag, whose
// offsets the layout holds.
const DamageCase kDamageCases[] = {
    {"root_unaligned", [](Bytes& b, const Layout& l) { putLittle32(b, l.tagHeader, l.root + 1); }},
    {"root_past_end",
     [](Bytes& b, const Layout& l) {
         // The file size is the first offset past the last byte.
         putLittle32(b, l.tagHeader, static_cast<std::uint32_t>(b.size()));
     }},
    {"root_in_file_header", [](Bytes& b, const Layout& l) { putLittle32(b, l.tagHeader, 0); }},
    {"child_is_its_parent",
     [](Bytes& b, const Layout& l) { putBig32(b, l.root + 12 + 12 + 4, l.root); }},
    {"child_unaligned", [](Bytes& b, const Layout& l) { putBig32(b, l.root + 12 + 12 + 4, 1000); }},
    {"leaf_right_is_itself",
     [](Bytes& b, const Layout& l) { putLittle32(b, l.firstLeaf + 8, l.firstLeaf); }},
    {"leaf_chain_cycles",
     [](Bytes& b, const Layout& l) {
         // Both ends are linked to each other, so the two neighbours agree and the ring cannot be
         // told by comparing them.
         putLittle32(b, l.lastLeaf + 8, l.firstLeaf);
         putLittle32(b, l.firstLeaf + 4, l.lastLeaf);
     }},
    {"sibling_left_wrong",
     [](Bytes& b, const Layout& l) { putLittle32(b, l.secondLeaf + 4, l.lastLeaf); }},
    {"leaf_count_beyond_node",
     [](Bytes& b, const Layout& l) { putLittle16(b, l.firstLeaf + 2, 0xFFFF); }},
    {"leaf_entry_size_zero", [](Bytes& b, const Layout& l) { b[l.firstLeaf + 23] = 0; }},
    {"leaf_record_bits_too_many", [](Bytes& b, const Layout& l) { b[l.firstLeaf + 20] = 40; }},
    {"leaf_counts_beyond_key",
     [](Bytes& b, const Layout& l) { std::fill_n(b.begin() + l.lastLeaf + 24, 40, '\xFF'); }},
    {"interior_count_beyond_node",
     [](Bytes& b, const Layout& l) { putLittle16(b, l.root + 2, 60); }},
    {"interior_empty", [](Bytes& b, const Layout& l) { putLittle16(b, l.root + 2, 0); }},
    {"unknown_attributes", [](Bytes& b, const Layout& l) { putLittle16(b, l.secondLeaf, 0x10); }},
    {"key_length_zero", [](Bytes& b, const Layout& l) { putLittle16(b, l.tagHeader + 12, 0); }},
    {"key_length_600", [](Bytes& b, const Layout& l) { putLittle16(b, l.tagHeader + 12, 600); }},
    {"directory_points_past_end",
     [](Bytes& b, const Layout& l) {
         // In the directory, an entry's recordNumber holds the offset of a tag, here moved beyond
         // the end of the file.
         setNode(
             b, l.directoryRoot,
             [&](cdx::Node& n) {
                 n.entries.back().recordNumber = static_cast<std::uint32_t>(b.size() + 4096);
             },
             cdx::KeyFormat{cdx::kTagNameLength, ' '});
     }},
    {"keys_out_of_order",
     [](Bytes& b, const Layout& l) {
         // Only the keys change places, while the record numbers stay; the leaf needs at least six
         // entries.
         setNode(b, l.secondLeaf,
                 [](cdx::Node& n) { std::swap(n.entries[1].key, n.entries[5].key); });
     }},
    {"leaf_key_beyond_parent",
     [](Bytes& b, const Layout& l) {
         // The codes stay below 100000, so this key is greater than those in the tree. Put last,
         // it keeps the leaf in order and contradicts only the parent's key for that leaf.
         setNode(b, l.firstLeaf, [](cdx::Node& n) { n.entries.push_back({"999999999999", 1, 0}); });
     }},
    {"not_a_compound_index", [](Bytes& b, const Layout&) { putLittle16(b, 12, 12); }},
    {"truncated", [](Bytes& b, const Layout&) { b.resize(700); }},
    {"truncated_mid_tree", [](Bytes& b, const Layout& l) { b.resize(l.secondLeaf + 100); }},
};

INSTANTIATE_TEST_SUITE_P(Table, CdxDamageTest, ::testing::ValuesIn(kDamageCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
}  // namespace db::dbf
