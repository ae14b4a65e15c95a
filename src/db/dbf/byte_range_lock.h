#pragma once

#include <chrono>
#include <cstdint>

// Byte-range locks shared with other xBase programs on the same files.
//
// FoxPro and Visual FoxPro never lock real data: the header counts as record 0 and its lock
// byte is 0x7FFFFFFE; record n is locked at 0x7FFFFFFE - n, one byte each. The header byte is
// what every append takes (the row count lives there). Because the bytes are past the data of
// any table under 2 GB, readers are never blocked. The same convention guards a memo file's
// free-block pointer. Locks are Linux open-file-description locks: they belong to one open
// table (not to the whole process, so two opens in one process exclude each other) and they
// conflict with the classic POSIX locks other Linux programs and Samba take.
//
// A compound index is locked at that same byte of the .cdx itself, as Visual FoxPro and the
// xBase engines speaking its scheme do (Harbour's DBFCDX in its VFP lock mode): shared while a
// tree is read, exclusive while it changes.
namespace db::dbf {

inline constexpr std::uint64_t kHeaderLockOffset = 0x7FFFFFFE;
inline constexpr std::uint64_t kIndexLockOffset = 0x7FFFFFFE;

constexpr std::uint64_t recordLockOffset(std::uint32_t recordNumber) {
    return kHeaderLockOffset - recordNumber;
}

// Waits in turn for a write lock on one byte until `timeout` runs out; false when someone else
// kept it. Errors other than contention throw db::Error.
bool lockByte(int fd, std::uint64_t offset, std::chrono::milliseconds timeout);
// The same for a read lock, which other readers share.
bool lockByteShared(int fd, std::uint64_t offset, std::chrono::milliseconds timeout);
void unlockByte(int fd, std::uint64_t offset);

// Takes a write lock on the whole file, every lock byte included, without waiting: false when
// any other lock is held on any part of the file.
bool tryLockWholeFile(int fd);

// Holds one byte lock for a scope.
class ByteLock {
  public:
    ByteLock() = default;
    ByteLock(int fd, std::uint64_t offset) : fd_(fd), offset_(offset) {}
    ByteLock(ByteLock&& other) noexcept : fd_(other.fd_), offset_(other.offset_) { other.fd_ = -1; }
    ByteLock& operator=(ByteLock&& other) noexcept;
    ByteLock(const ByteLock&) = delete;
    ByteLock& operator=(const ByteLock&) = delete;
    ~ByteLock() { release(); }

    void release();

  private:
    int fd_ = -1;
    std::uint64_t offset_ = 0;
};

}  // namespace db::dbf
