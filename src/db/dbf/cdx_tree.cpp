// The B-tree of one index tag: seek, walk, insert and delete, crash-safe in write order.
#include "db/dbf/cdx_tree.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <set>

namespace db::dbf::cdx {
namespace {

// 512-byte nodes hold at least two children, so no sound tree over 2^32 records is deeper.
constexpr std::size_t kMaxDepth = 32;

int comparePrefix(const std::string& key, std::string_view prefix) {
    return std::string_view(key).substr(0, prefix.size()).compare(prefix);
}

KeyEntry parentEntry(const Node& child, std::uint32_t childPage) {
    KeyEntry entry = child.entries.back();
    entry.child = childPage;
    return entry;
}

}  // namespace

int compareEntry(const KeyEntry& entry, std::string_view key, std::uint32_t recordNumber) {
    const int order = std::string_view(entry.key).compare(key);
    if (order != 0) {
        return order;
    }
    return entry.recordNumber < recordNumber ? -1 : (entry.recordNumber > recordNumber ? 1 : 0);
}

Tree::Tree(PageFile& file, std::uint32_t headerOffset, KeyFormat format)
    : file_(file), header_(headerOffset), format_(format) {}

std::uint32_t Tree::root() const {
    return readLittle32(file_.read(header_).data());
}

void Tree::setRoot(std::uint32_t page) {
    Page header = file_.read(header_);
    writeLittle32(header.data(), page);
    file_.write(header_, header);
}

Node Tree::load(std::uint32_t page) const {
    try {
        Node node = decodeNode(file_.readNode(page), format_);
        return node;
    } catch (const FormatError& error) {
        file_.damaged(fmt::format("nó {}: {}", page, error.what()));
    }
}

void Tree::writeNode(std::uint32_t page, const Node& node) {
    file_.write(page, encodeNode(node, format_));
}

// ---- reading ----

Position Tree::leafPosition(std::uint32_t page, Node node, std::size_t index) const {
    Position position;
    position.page = page;
    position.node = std::move(node);
    position.index = index;
    if (index >= position.node.entries.size()) {
        // Past this leaf's keys: the answer is the first key of the leaves to the right.
        if (position.node.entries.empty()) {
            position.index = 0;
            position.node.entries.push_back({});  // stepping needs a current entry
            step(position, true);
            return position;
        }
        position.index = position.node.entries.size() - 1;
        step(position, true);
    }
    return position;
}

Position Tree::first() const {
    std::uint32_t page = root();
    for (std::size_t depth = 0; depth < kMaxDepth; ++depth) {
        Node node = load(page);
        if (node.leaf) {
            if (node.entries.empty() && node.right == kNoPage) {
                return {};
            }
            return leafPosition(page, std::move(node), 0);
        }
        if (node.entries.empty()) {
            file_.damaged(fmt::format("nó interno {} vazio", page));
        }
        page = node.entries.front().child;
    }
    file_.damaged("árvore profunda demais (laço de ponteiros)");
}

Position Tree::last() const {
    std::uint32_t page = root();
    for (std::size_t depth = 0; depth < kMaxDepth; ++depth) {
        Node node = load(page);
        if (node.leaf) {
            if (node.entries.empty()) {
                if (node.left == kNoPage) {
                    return {};
                }
                Position position{page, std::move(node), 0, 0};
                position.node.entries.push_back({});
                step(position, false);
                return position;
            }
            const std::size_t index = node.entries.size() - 1;
            return Position{page, std::move(node), index, 0};
        }
        if (node.entries.empty()) {
            file_.damaged(fmt::format("nó interno {} vazio", page));
        }
        page = node.entries.back().child;
    }
    file_.damaged("árvore profunda demais (laço de ponteiros)");
}

Position Tree::seek(std::string_view prefix, bool after) const {
    auto wanted = [&](const KeyEntry& entry) {
        const int order = comparePrefix(entry.key, prefix);
        return after ? order > 0 : order >= 0;
    };
    std::uint32_t page = root();
    for (std::size_t depth = 0; depth < kMaxDepth; ++depth) {
        Node node = load(page);
        const auto found = std::find_if(node.entries.begin(), node.entries.end(), wanted);
        const auto index = static_cast<std::size_t>(found - node.entries.begin());
        if (node.leaf) {
            return leafPosition(page, std::move(node), index);
        }
        if (node.entries.empty()) {
            file_.damaged(fmt::format("nó interno {} vazio", page));
        }
        if (found == node.entries.end()) {
            if (depth == 0) {
                return {};
            }
            // A parent key behind its child (an interrupted update): search its last child.
            page = node.entries.back().child;
        } else {
            page = found->child;
        }
    }
    file_.damaged("árvore profunda demais (laço de ponteiros)");
}

void Tree::next(Position& position) const {
    step(position, true);
}
void Tree::previous(Position& position) const {
    step(position, false);
}

void Tree::step(Position& position, bool forward) const {
    if (!position.valid()) {
        return;
    }
    const KeyEntry current = position.entry();
    const bool placeholder = current.key.empty();
    if (forward && position.index + 1 < position.node.entries.size()) {
        ++position.index;
    } else if (!forward && position.index > 0) {
        --position.index;
    } else {
        for (;;) {
            const std::uint32_t from = position.page;
            const std::uint32_t to = forward ? position.node.right : position.node.left;
            if (to == kNoPage) {
                position = Position{};
                return;
            }
            if (++position.hops > file_.pageCount()) {
                file_.damaged("laço nos ponteiros entre folhas");
            }
            Node node = load(to);
            if (!node.leaf || (forward ? node.left : node.right) != from) {
                file_.damaged(fmt::format("ligação inconsistente entre os nós {} e {}", from, to));
            }
            position.page = to;
            position.node = std::move(node);
            if (!position.node.entries.empty()) {
                position.index = forward ? 0 : position.node.entries.size() - 1;
                break;
            }
        }
    }
    if (!placeholder) {
        const int order = compareEntry(position.entry(), current.key, current.recordNumber);
        if (forward ? order <= 0 : order >= 0) {
            file_.damaged(fmt::format("chaves fora de ordem no nó {}", position.page));
        }
    }
}

// ---- changing ----

Tree::Path Tree::descendTo(const std::string& key, std::uint32_t recordNumber) const {
    Path path;
    std::uint32_t page = root();
    for (std::size_t depth = 0; depth < kMaxDepth; ++depth) {
        Step step;
        step.page = page;
        step.node = load(page);
        const auto found = std::find_if(
            step.node.entries.begin(), step.node.entries.end(),
            [&](const KeyEntry& entry) { return compareEntry(entry, key, recordNumber) >= 0; });
        step.index = static_cast<std::size_t>(found - step.node.entries.begin());
        if (step.node.leaf) {
            path.push_back(std::move(step));
            return path;
        }
        if (step.node.entries.empty()) {
            file_.damaged(fmt::format("nó interno {} vazio", page));
        }
        step.index = std::min(step.index, step.node.entries.size() - 1);
        page = step.node.entries[step.index].child;
        path.push_back(std::move(step));
    }
    file_.damaged("árvore profunda demais (laço de ponteiros)");
}

void Tree::insert(const std::string& key, std::uint32_t recordNumber) {
    Path path = descendTo(key, recordNumber);
    Step& leaf = path.back();
    if (leaf.index < leaf.node.entries.size() &&
        compareEntry(leaf.node.entries[leaf.index], key, recordNumber) == 0) {
        return;
    }
    leaf.node.entries.insert(leaf.node.entries.begin() + static_cast<std::ptrdiff_t>(leaf.index),
                             KeyEntry{key, recordNumber, 0});
    leaf.inserted = leaf.index;
    store(path, path.size() - 1);
}

void Tree::store(Path& path, std::size_t level) {
    Step& step = path[level];
    step.node.root = level == 0;
    if (!fitsInNode(step.node, format_)) {
        split(path, level);
        return;
    }
    writeNode(step.page, step.node);
    refreshParents(path, level);
}

void Tree::split(Path& path, std::size_t level) {
    Step& step = path[level];
    std::vector<KeyEntry>& entries = step.node.entries;
    const std::size_t count = entries.size();

    Node left;
    Node right;
    left.leaf = right.leaf = step.node.leaf;
    auto fill = [&](std::size_t at) {
        left.entries.assign(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(at));
        right.entries.assign(entries.begin() + static_cast<std::ptrdiff_t>(at), entries.end());
        return fitsInNode(left, format_) && fitsInNode(right, format_);
    };
    // Appending at the far right (ascending keys, the usual case) leaves the old node full.
    const bool appending = step.node.right == kNoPage && step.inserted + 1 == count;
    bool done = appending && fill(count - 1);
    for (std::size_t distance = 0; !done && distance < count; ++distance) {
        const std::size_t middle = count / 2;
        done = (middle + distance < count && fill(middle + distance)) ||
               (distance <= middle && middle - distance > 0 && fill(middle - distance));
    }
    if (!done) {
        file_.damaged("nó que não pode ser dividido");
    }

    const std::uint32_t newPage = file_.allocate();
    left.left = step.node.left;
    left.right = newPage;
    right.left = step.page;
    right.right = step.node.right;
    writeNode(newPage, right);
    file_.sync();
    if (right.right != kNoPage) {
        Node neighbour = load(right.right);
        neighbour.left = newPage;
        writeNode(right.right, neighbour);
    }
    writeNode(step.page, left);

    if (level == 0) {
        Node root;
        root.leaf = false;
        root.root = true;
        root.entries = {parentEntry(left, step.page), parentEntry(right, newPage)};
        const std::uint32_t rootPage = file_.allocate();
        writeNode(rootPage, root);
        file_.sync();
        setRoot(rootPage);
        return;
    }
    Step& parent = path[level - 1];
    const auto at = static_cast<std::ptrdiff_t>(parent.index);
    parent.node.entries[parent.index] = parentEntry(left, step.page);
    parent.node.entries.insert(parent.node.entries.begin() + at + 1, parentEntry(right, newPage));
    parent.inserted = parent.index + 1;
    store(path, level - 1);
}

void Tree::refreshParents(Path& path, std::size_t level) {
    for (std::size_t l = level; l > 0; --l) {
        const Node& child = path[l].node;
        if (child.entries.empty()) {
            return;
        }
        Step& parent = path[l - 1];
        KeyEntry& entry = parent.node.entries[parent.index];
        const KeyEntry& last = child.entries.back();
        if (entry.key == last.key && entry.recordNumber == last.recordNumber) {
            return;
        }
        entry.key = last.key;
        entry.recordNumber = last.recordNumber;
        parent.node.root = l - 1 == 0;
        writeNode(parent.page, parent.node);
    }
}

bool Tree::remove(const std::string& key, std::uint32_t recordNumber) {
    Path path = descendTo(key, recordNumber);
    Step& leaf = path.back();
    if (leaf.index >= leaf.node.entries.size() ||
        compareEntry(leaf.node.entries[leaf.index], key, recordNumber) != 0) {
        return false;
    }
    leaf.node.entries.erase(leaf.node.entries.begin() + static_cast<std::ptrdiff_t>(leaf.index));
    removeFrom(path, path.size() - 1);
    return true;
}

void Tree::removeFrom(Path& path, std::size_t level) {
    Step& step = path[level];
    Node& node = step.node;
    if (level == 0) {
        if (!node.leaf && node.entries.size() == 1) {
            collapseRoot(step);
            return;
        }
        if (node.entries.empty()) {
            node.leaf = true;  // an empty tree is a single empty leaf
        }
        node.root = true;
        writeNode(step.page, node);
        return;
    }
    if (!node.entries.empty()) {
        node.root = false;
        writeNode(step.page, node);
        refreshParents(path, level);
        return;
    }
    // An emptied node: the parent lets go of it first, then its siblings, then it is freed.
    Step& parent = path[level - 1];
    parent.node.entries.erase(parent.node.entries.begin() +
                              static_cast<std::ptrdiff_t>(parent.index));
    removeFrom(path, level - 1);
    if (node.left != kNoPage) {
        Node neighbour = load(node.left);
        neighbour.right = node.right;
        writeNode(node.left, neighbour);
    }
    if (node.right != kNoPage) {
        Node neighbour = load(node.right);
        neighbour.left = node.left;
        writeNode(node.right, neighbour);
    }
    file_.sync();
    file_.release(step.page);
}

void Tree::collapseRoot(Step& rootStep) {
    const std::uint32_t childPage = rootStep.node.entries.front().child;
    Node child = load(childPage);
    child.root = true;
    child.left = child.right = kNoPage;
    writeNode(childPage, child);
    file_.sync();
    setRoot(childPage);
    file_.sync();
    file_.release(rootStep.page);
}

// ---- checking ----

void Tree::verify(std::vector<std::string>& problems) const {
    std::vector<std::vector<std::pair<std::uint32_t, Node>>> levels;
    std::set<std::uint32_t> seen;
    std::size_t leafDepth = 0;
    bool leafSeen = false;

    struct Bounds {
        bool empty = true;
        KeyEntry first;
        KeyEntry last;
    };
    // Walks a subtree, giving its first and last entries; false when it cannot go on safely.
    // A parent key may lie above its child's last key (an upper bound), never below it.
    auto walk = [&](auto&& self, std::uint32_t page, std::size_t depth, Bounds& bounds) -> bool {
        if (depth >= kMaxDepth || !seen.insert(page).second) {
            problems.push_back(fmt::format("nó {} alcançado duas vezes", page));
            return false;
        }
        Node node;
        try {
            node = decodeNode(file_.readNode(page), format_);
        } catch (const std::exception& error) {
            problems.push_back(fmt::format("nó {}: {}", page, error.what()));
            return false;
        }
        for (std::size_t i = 1; i < node.entries.size(); ++i) {
            const KeyEntry& before = node.entries[i - 1];
            if (compareEntry(node.entries[i], before.key, before.recordNumber) <= 0) {
                problems.push_back(fmt::format("nó {}: chaves fora de ordem", page));
                break;
            }
        }
        if (levels.size() <= depth) {
            levels.resize(depth + 1);
        }
        levels[depth].emplace_back(page, node);
        if (node.leaf) {
            if (leafSeen && depth != leafDepth) {
                problems.push_back(fmt::format("folha {} em nível diferente das outras", page));
            }
            leafSeen = true;
            leafDepth = depth;
            if (!node.entries.empty()) {
                bounds = {false, node.entries.front(), node.entries.back()};
            }
            return true;
        }
        if (node.entries.empty()) {
            problems.push_back(fmt::format("nó interno {} vazio", page));
        }
        const KeyEntry* previous = nullptr;
        for (const KeyEntry& entry : node.entries) {
            Bounds child;
            if (!self(self, entry.child, depth + 1, child)) {
                return false;
            }
            if (!child.empty) {
                if (compareEntry(child.last, entry.key, entry.recordNumber) > 0) {
                    problems.push_back(fmt::format(
                        "nó {}: chave abaixo da última chave do filho {}", page, entry.child));
                }
                if (previous != nullptr &&
                    compareEntry(child.first, previous->key, previous->recordNumber) <= 0) {
                    problems.push_back(fmt::format(
                        "nó {}: filho {} com chaves antes da chave anterior", page, entry.child));
                }
                if (bounds.empty) {
                    bounds.empty = false;
                    bounds.first = child.first;
                }
                bounds.last = child.last;
            }
            previous = &entry;
        }
        return true;
    };
    try {
        Bounds all;
        walk(walk, root(), 0, all);
    } catch (const std::exception& error) {
        problems.push_back(error.what());
        return;
    }
    for (const auto& level : levels) {
        for (std::size_t i = 0; i < level.size(); ++i) {
            const std::uint32_t expectedLeft = i == 0 ? kNoPage : level[i - 1].first;
            const std::uint32_t expectedRight =
                i + 1 == level.size() ? kNoPage : level[i + 1].first;
            if (level[i].second.left != expectedLeft || level[i].second.right != expectedRight) {
                problems.push_back(
                    fmt::format("nó {}: ponteiros de irmãos incorretos", level[i].first));
            }
        }
    }
}

// ---- building ----

std::uint32_t PageImage::allocate() {
    const auto offset = static_cast<std::uint32_t>(bytes_.size());
    bytes_.resize(bytes_.size() + kPageSize, 0);
    return offset;
}

void PageImage::write(std::uint32_t offset, const std::uint8_t* data, std::size_t size) {
    if (bytes_.size() < offset + size) {
        bytes_.resize(offset + size, 0);
    }
    std::memcpy(bytes_.data() + offset, data, size);
}

std::uint32_t buildTree(const std::vector<KeyEntry>& sorted, const KeyFormat& format,
                        PageImage& image) {
    // One level at a time: fill nodes in order, link them, then index their last keys.
    std::vector<Node> level;
    Node current;
    current.leaf = true;
    for (const KeyEntry& entry : sorted) {
        current.entries.push_back(entry);
        if (!fitsInNode(current, format)) {
            current.entries.pop_back();
            level.push_back(std::move(current));
            current = Node{};
            current.entries.push_back(entry);
        }
    }
    level.push_back(std::move(current));

    for (;;) {
        std::vector<std::uint32_t> pages;
        for (std::size_t i = 0; i < level.size(); ++i) {
            pages.push_back(image.allocate());
        }
        const bool top = level.size() == 1;
        Node parent;
        parent.leaf = false;
        std::vector<Node> parents;
        for (std::size_t i = 0; i < level.size(); ++i) {
            Node& node = level[i];
            node.root = top;
            node.left = i == 0 ? kNoPage : pages[i - 1];
            node.right = i + 1 == level.size() ? kNoPage : pages[i + 1];
            const Page page = encodeNode(node, format);
            image.write(pages[i], page.data(), page.size());
            if (top) {
                continue;
            }
            parent.entries.push_back(parentEntry(node, pages[i]));
            if (!fitsInNode(parent, format)) {
                parent.entries.pop_back();
                parents.push_back(std::move(parent));
                parent = Node{};
                parent.leaf = false;
                parent.entries.push_back(parentEntry(node, pages[i]));
            }
        }
        if (top) {
            return pages.front();
        }
        parents.push_back(std::move(parent));
        level = std::move(parents);
    }
}

}  // namespace db::dbf::cdx
