#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/dbf/cdx_tree.h"
#include "db/dbf/key_expression.h"
#include "db/dbf/record_view.h"

// A FoxPro compound index (.cdx): named tags over one table, read through cursors and kept
// correct on every append and edit of the table.
namespace db::dbf {

struct CdxTagDefinition {
    std::string name;  // up to 10 letters, digits or '_'
    std::string keyExpression;
    std::string forExpression;  // empty: every record
    bool descending = false;
    bool unique = false;
};

struct CdxTag {
    std::string name;
    std::string keyExpression;
    std::string forExpression;
    bool descending = false;
    bool unique = false;
    std::size_t keyLength = 0;
    std::uint32_t headerOffset = 0;
    // Why the engine cannot compute this tag's keys (writes are then refused); empty if it can.
    std::string unsupported;
};

enum class SeekMode {
    Exact,  // not found: the cursor goes past the end
    Near,   // not found: the cursor stays on the key that follows in tag order
};

// Walks one tag in its own order (descending tags from the greatest key).
class CdxCursor {
  public:
    bool first();
    bool last();
    bool next();
    bool previous();
    // Looks for the first key in tag order that starts with `key` (bytes as stored: text in
    // the table's code page, numbers and dates through encodeNumericKey). True when found.
    bool seek(std::string_view key, SeekMode mode = SeekMode::Exact);

    bool valid() const { return position_.valid(); }
    std::uint32_t recordNumber() const { return position_.entry().recordNumber; }
    const std::string& key() const { return position_.entry().key; }

  private:
    friend class CdxFile;
    CdxCursor(std::shared_ptr<cdx::PageFile> file, std::uint32_t headerOffset,
              cdx::KeyFormat format, bool descending);

    std::shared_ptr<cdx::PageFile> file_;
    cdx::Tree tree_;
    cdx::Position position_;
    bool descending_;
};

class CdxFile final : public IndexMaintainer {
  public:
    enum class Access { ReadOnly, ReadWrite };
    using RecordSource = dbf::RecordSource;
    CdxFile(const std::filesystem::path& path, std::vector<FieldDescriptor> fields, Access access);
    ~CdxFile() override;

    // Writes a new index over the records (replacing any file at `path` only once complete).
    static void create(const std::filesystem::path& path,
                       const std::vector<FieldDescriptor>& fields,
                       const std::vector<CdxTagDefinition>& tags, const RecordSource& records);

    const std::filesystem::path& path() const;
    const std::vector<CdxTag>& tags() const;
    const CdxTag* findTag(std::string_view name) const;
    CdxCursor cursor(std::string_view tagName) const;
    // Problems in the structure of every tag; empty when sound.
    std::vector<std::string> verify() const;

    void checkWritable() const override;
    void checkIntact() const override;
    void recordAppended(const RecordView& record) override;
    void recordChanged(const RecordView& before, const RecordView& after) override;
    void beginChange(std::chrono::milliseconds timeout) override;
    void endChange(bool complete) override;
    bool interrupted() const override;
    // Rebuilt in place from the tags it has, so the host's open handles see the new trees.
    void rebuild(const RecordSource& records) override;

  private:
    struct LoadedTag;

    void refreshTags() const;
    const LoadedTag& loaded(std::string_view name) const;

    std::shared_ptr<cdx::PageFile> file_;
    std::vector<FieldDescriptor> fields_;
    mutable std::vector<LoadedTag> loaded_;
    mutable std::vector<CdxTag> tags_;
    // Whole trees are checked once before the first write, so a damaged index is never written.
    mutable bool verified_ = false;
};

}  // namespace db::dbf
