// The bytes of compound index nodes: compact leaves, interior entries, round trips.
#include "db/dbf/cdx_node.h"

#include <gtest/gtest.h>

#include <string>

namespace db::dbf::cdx {
namespace {

std::string bytesOf(const Page& page, std::size_t from, std::size_t count) {
    return std::string(reinterpret_cast<const char*>(page.data() + from), count);
}

TEST(CdxNodeTest, LeafBytesFollowTheCompactLayout) {
    // Three keys of ten bytes: the second shares "AB" with the first, blanks are dropped.
    Node node;
    node.leaf = node.root = true;
    node.entries = {{"AB        ", 1, 0}, {"ABC       ", 2, 0}, {"B         ", 300, 0}};
    const KeyFormat format{10, ' '};
    const Page page = encodeNode(node, format);

    EXPECT_EQ(bytesOf(page, 0, 12),
              std::string("\x03\0\x03\0\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 12));
    EXPECT_EQ(readLittle16(page.data() + 12), 488 - 3 * 3 - 4);  // free bytes
    EXPECT_EQ(bytesOf(page, 14, 10), std::string("\xFF\xFF\0\0\x0F\x0F\x10\x04\x04\x03", 10));
    // Record number in the low 16 bits, then 4 bits of shared and 4 of dropped bytes.
    EXPECT_EQ(bytesOf(page, 24, 9), std::string("\x01\x00\x80\x02\x00\x72\x2C\x01\x90", 9));
    EXPECT_EQ(bytesOf(page, 508, 4), "BCAB");

    const Node decoded = decodeNode(page, format);
    ASSERT_EQ(decoded.entries.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(decoded.entries[i].key, node.entries[i].key);
        EXPECT_EQ(decoded.entries[i].recordNumber, node.entries[i].recordNumber);
    }
    EXPECT_TRUE(decoded.leaf && decoded.root);
}

TEST(CdxNodeTest, InteriorEntriesAreKeyRecordAndChildBigEndian) {
    Node node;
    node.leaf = false;
    node.left = 2048;
    node.entries = {{"ABCD", 7, 1024}, {"WXYZ", 0x01020304, 0x0A0B0C00}};
    const KeyFormat format{4, ' '};
    const Page page = encodeNode(node, format);
    EXPECT_EQ(bytesOf(page, 0, 12), std::string("\0\0\x02\0\0\x08\0\0\xFF\xFF\xFF\xFF", 12));
    EXPECT_EQ(bytesOf(page, 12, 24),
              std::string("ABCD\0\0\0\x07\0\0\x04\0WXYZ\x01\x02\x03\x04\x0A\x0B\x0C\0", 24));
    const Node decoded = decodeNode(page, format);
    ASSERT_EQ(decoded.entries.size(), 2u);
    EXPECT_EQ(decoded.entries[1].child, 0x0A0B0C00u);
    EXPECT_EQ(decoded.entries[1].recordNumber, 0x01020304u);
}

struct RoundTripCase {
    const char* name;
    KeyFormat format;
    std::vector<KeyEntry> entries;
};

class LeafRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(LeafRoundTrip, DecodesToTheSameEntries) {
    Node node;
    node.entries = GetParam().entries;
    ASSERT_TRUE(fitsInNode(node, GetParam().format));
    const Node decoded = decodeNode(encodeNode(node, GetParam().format), GetParam().format);
    ASSERT_EQ(decoded.entries.size(), node.entries.size());
    for (std::size_t i = 0; i < node.entries.size(); ++i) {
        EXPECT_EQ(decoded.entries[i].key, node.entries[i].key) << i;
        EXPECT_EQ(decoded.entries[i].recordNumber, node.entries[i].recordNumber) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, LeafRoundTrip,
    ::testing::Values(
        RoundTripCase{"empty", {10, ' '}, {}},
        RoundTripCase{"all_blank_then_shared_blanks",
                      {6, ' '},
                      {{"      ", 1, 0}, {"  A   ", 2, 0}, {"  A  B", 3, 0}, {"  A  B", 4, 0}}},
        RoundTripCase{"numbers_drop_trailing_nuls",
                      {8, '\0'},
                      {{std::string("\x80\0\0\0\0\0\0\0", 8), 9, 0},
                       {std::string("\xBF\xF0\0\0\0\0\0\0", 8), 1, 0},
                       {std::string("\xBF\xF0\0\0\0\0\0\x01", 8), 2, 0}}},
        RoundTripCase{"widest_key_largest_record",
                      {240, ' '},
                      {{std::string(239, 'x') + "y", 0xFFFFFFFFu, 0}}},
        RoundTripCase{"blank_in_the_middle", {5, ' '}, {{"A B  ", 70000, 0}, {"A BC ", 1, 0}}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(CdxNodeTest, AFullLeafIsReportedAsNotFitting) {
    Node node;
    const KeyFormat format{20, ' '};
    for (std::uint32_t i = 0; fitsInNode(node, format); ++i) {
        node.entries.push_back({std::string(20, static_cast<char>('A' + i % 26)), i + 1, 0});
        node.entries.back().key[0] = static_cast<char>(i);
    }
    node.entries.pop_back();
    const Node decoded = decodeNode(encodeNode(node, format), format);
    EXPECT_EQ(decoded.entries.size(), node.entries.size());
    EXPECT_GT(node.entries.size(), 15u);
}

TEST(CdxNodeTest, FreedNodesAreRecognisedOnlyInTheirOwnForm) {
    std::uint32_t next = 0;
    EXPECT_TRUE(decodeFreeNode(encodeFreeNode(4096), next));
    EXPECT_EQ(next, 4096u);
    Node live;
    live.root = true;
    EXPECT_FALSE(decodeFreeNode(encodeNode(live, KeyFormat{10, ' '}), next));
}

}  // namespace
}  // namespace db::dbf::cdx
