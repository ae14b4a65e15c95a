#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "db/dbf/cdx_node.h"

// The pages of one .cdx file: checked reads, writes, and the file-wide free list.
// Every failure is a db::Error naming the file.
namespace db::dbf::cdx {

// The file header is the tag directory's header; node pointers never point into it.
inline constexpr std::uint32_t kFileHeaderSize = 1024;
inline constexpr std::uint32_t kFreeListOffset = 4;
inline constexpr std::uint32_t kVersionOffset = 8;
// Bytes 16 to 499 of the header are reserved in the format and ignored by other readers; four
// of them say that a change was under way, so a change cut short by a crash is seen on the
// next open. A host program that rebuilds the index writes zeros there.
inline constexpr std::uint32_t kUpdatingMarkOffset = 16;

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

    // The index lock other xBase programs take (see byte_range_lock.h), counted so that a
    // reader inside a change keeps the exclusive lock. False when not granted in time.
    bool lock(bool exclusive, std::chrono::milliseconds timeout);
    void unlock();

    // The "change under way" mark; set, it is made durable at once.
    bool updating() const;
    void setUpdating(bool updating);
    // Replaces the whole file in place (other programs keep it open), the first page last;
    // the caller holds the exclusive lock.
    void overwrite(const std::vector<std::uint8_t>& image);

    std::uint64_t size() const;
    std::uint64_t pageCount() const { return size() / kPageSize; }

    [[noreturn]] void damaged(const std::string& detail) const;

  private:
    void checkOffset(std::uint32_t offset, std::uint32_t minimum) const;

    std::filesystem::path path_;
    Access access_;
    int fd_ = -1;
    int lockDepth_ = 0;
    bool lockExclusive_ = false;
};

// Holds the index lock for a scope; throws the Portuguese "locked by another user" message
// when it is not granted in time.
class IndexLock {
  public:
    IndexLock(PageFile& file, bool exclusive, std::chrono::milliseconds timeout);
    IndexLock(const IndexLock&) = delete;
    IndexLock& operator=(const IndexLock&) = delete;
    ~IndexLock() { file_.unlock(); }

  private:
    PageFile& file_;
};

// How long a reader waits for a writer of another program to finish.
inline constexpr std::chrono::milliseconds kIndexReadTimeout{30000};

}  // namespace db::dbf::cdx
