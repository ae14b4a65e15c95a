#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "db/dbf/cdx_node.h"

// The pages of one .cdx file: checked reads, writes, and the file-wide free list.
// Every failure is a db::Error naming the file.
namespace db::dbf::cdx {

// The file header is the tag directory's header; node pointers never point into it.
inline constexpr std::uint32_t kFileHeaderSize = 1024;
inline constexpr std::uint32_t kFreeListOffset = 4;
inline constexpr std::uint32_t kVersionOffset = 8;

class PageFile {
  public:
    enum class Access { ReadOnly, ReadWrite };

    PageFile(std::filesystem::path path, Access access);
    PageFile(const PageFile&) = delete;
    PageFile& operator=(const PageFile&) = delete;
    ~PageFile();

    const std::filesystem::path& path() const { return path_; }
    bool writable() const { return access_ == Access::ReadWrite; }

    // Any aligned page inside the file (headers included).
    Page read(std::uint32_t offset) const;
    // A node: aligned, inside the file and past the file header.
    Page readNode(std::uint32_t offset) const;
    void write(std::uint32_t offset, const Page& page);

    // Reuses the head of the free list when it holds a node we freed; otherwise grows the file.
    std::uint32_t allocate();
    void release(std::uint32_t offset);
    // Counts a change in the file header so that readers caching nodes notice it.
    void bumpVersion();
    // Makes every write so far durable before any later one.
    void sync();

    std::uint64_t size() const;
    std::uint64_t pageCount() const { return size() / kPageSize; }

    [[noreturn]] void damaged(const std::string& detail) const;

  private:
    void checkOffset(std::uint32_t offset, std::uint32_t minimum) const;

    std::filesystem::path path_;
    Access access_;
    int fd_ = -1;
};

}  // namespace db::dbf::cdx
