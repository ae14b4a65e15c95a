#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "db/dbf/file_handle.h"

// The memo file beside a table: FoxPro .fpt (block size in the header, each memo starting with
// a big-endian type and length) or dBase III .dbt (512-byte blocks, each memo ended by 0x1A 0x1A).
namespace db::dbf {

enum class MemoFormat { FoxPro, DBase3 };

inline constexpr std::size_t kMemoHeaderSize = 512;
inline constexpr std::uint16_t kDefaultFoxProBlockSize = 64;

// The memo stored at `block` of a memo file image, checked against the file's size; used by
// MemoFile and directly by the parser fuzzer.
std::string parseMemo(std::span<const std::uint8_t> file, MemoFormat format, std::uint32_t block,
                      const std::string& fileName);

class MemoFile {
  public:
    static MemoFile open(const std::filesystem::path& path, MemoFormat format, bool writable);
    // Writes an empty memo file; fails if the file exists.
    static void create(const std::filesystem::path& path, MemoFormat format);

    const std::filesystem::path& path() const { return path_; }
    MemoFormat format() const { return format_; }

    std::string read(std::uint32_t block) const;
    // Stores `data` in fresh blocks at the end of the file (never over an older memo, so a
    // record keeps its old memo until its own pointer is rewritten) and returns the first
    // block. The free-block pointer is guarded by the memo file's header lock byte.
    std::uint32_t write(std::string_view data, std::chrono::milliseconds lockTimeout);

  private:
    MemoFile(std::filesystem::path path, MemoFormat format, FileHandle file,
             std::uint32_t blockSize);

    std::uint32_t nextFreeBlock(std::uint64_t fileSize) const;

    std::filesystem::path path_;
    MemoFormat format_;
    FileHandle file_;
    std::uint32_t blockSize_;
};

}  // namespace db::dbf
