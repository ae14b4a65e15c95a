#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/dbf/cdx_node.h"
#include "db/dbf/cdx_page_file.h"

// The B-tree of one tag (or of the tag directory), in key order then record number order.
//
// Interior entries hold the last key of their child. Changes are written leaf first, then
// upwards, and a new node is made durable before anything points to it, so that a crash
// part-way leaves parent keys behind their children (keys that a seek may miss, which
// verify() reports) rather than pointers to nodes that were never written.
namespace db::dbf::cdx {

// A key in the leaf level; invalid before the first key and past the last one.
struct Position {
    std::uint32_t page = kNoPage;
    Node node;
    std::size_t index = 0;
    std::uint64_t hops = 0;  // leaves crossed, bounded by the file size against sibling loops

    bool valid() const { return page != kNoPage; }
    const KeyEntry& entry() const { return node.entries[index]; }
};

class Tree {
  public:
    Tree(PageFile& file, std::uint32_t headerOffset, KeyFormat format);

    const KeyFormat& format() const { return format_; }

    Position first() const;
    Position last() const;
    // The first key whose leading prefix.size() bytes compare >= prefix (> prefix if `after`).
    Position seek(std::string_view prefix, bool after) const;
    void next(Position& position) const;
    void previous(Position& position) const;

    // Adds the key of a record; nothing happens when that exact entry is already there.
    void insert(const std::string& key, std::uint32_t recordNumber);
    // Takes the entry out; false when it was not there.
    bool remove(const std::string& key, std::uint32_t recordNumber);

    // Structural problems: order, parent keys, sibling links, levels, loops.
    void verify(std::vector<std::string>& problems) const;

  private:
    struct Step {
        std::uint32_t page = kNoPage;
        Node node;
        std::size_t index = 0;     // child taken (interior) or entry (leaf)
        std::size_t inserted = 0;  // entry just added, to tell appends at the far right
    };
    using Path = std::vector<Step>;

    std::uint32_t root() const;
    void setRoot(std::uint32_t page);
    Node load(std::uint32_t page) const;
    void writeNode(std::uint32_t page, const Node& node);
    Path descendTo(const std::string& key, std::uint32_t recordNumber) const;
    Position leafPosition(std::uint32_t page, Node node, std::size_t index) const;
    void store(Path& path, std::size_t level);
    void split(Path& path, std::size_t level);
    void refreshParents(Path& path, std::size_t level);
    void removeFrom(Path& path, std::size_t level);
    void collapseRoot(Step& rootStep);
    void step(Position& position, bool forward) const;

    PageFile& file_;
    std::uint32_t header_;
    KeyFormat format_;
};

// Pages of a file being created, before it is written out in one go.
class PageImage {
  public:
    explicit PageImage(std::size_t reserved) : bytes_(reserved, 0) {}
    std::uint32_t allocate();
    void write(std::uint32_t offset, const std::uint8_t* data, std::size_t size);
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

  private:
    std::vector<std::uint8_t> bytes_;
};

// Writes a packed tree of already sorted entries; returns its root.
std::uint32_t buildTree(const std::vector<KeyEntry>& sorted, const KeyFormat& format,
                        PageImage& image);

// Key order, then record number order.
int compareEntry(const KeyEntry& entry, std::string_view key, std::uint32_t recordNumber);

}  // namespace db::dbf::cdx
