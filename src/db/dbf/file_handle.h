#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

// A POSIX descriptor that closes itself, and the few read/write calls the table files need,
// each failing with a Portuguese message naming the file.
namespace db::dbf {

class FileHandle {
  public:
    FileHandle() = default;
    explicit FileHandle(int fd) : fd_(fd) {}
    FileHandle(FileHandle&& other) noexcept : fd_(other.release()) {}
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle();

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release();

  private:
    int fd_ = -1;
};

// Opens with O_CLOEXEC added to `flags`.
FileHandle openFile(const std::filesystem::path& path, int flags, unsigned mode = 0644);

std::uint64_t fileSize(int fd, const std::filesystem::path& path);

// Reads exactly bytes.size() bytes at `offset`; a short read means the file was truncated.
void readExactly(int fd, std::uint64_t offset, std::span<std::uint8_t> bytes,
                 const std::filesystem::path& path);
void writeExactly(int fd, std::uint64_t offset, std::span<const std::uint8_t> bytes,
                  const std::filesystem::path& path);
void syncData(int fd, const std::filesystem::path& path);
// Makes a rename or a new file in `folder` durable.
void syncFolder(const std::filesystem::path& folder);

}  // namespace db::dbf
