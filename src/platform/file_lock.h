#pragma once

#include <chrono>
#include <cstdint>

// Byte-range locks on open files, waited for in the kernel's queue with a deadline: a waiter
// is served in turn instead of polling, which starves under contention. Locks are Linux
// open-file-description locks: they belong to one open file (two opens in one process
// exclude each other) and conflict with the classic POSIX locks other programs take.
namespace platform {

enum class LockKind { Shared, Exclusive };

// Waits up to `timeout` for the lock on [offset, offset + length) (length 0: to the end of
// the file and beyond); false when it was not granted in time. Other failures throw
// std::system_error.
bool lockFileRange(int fd, LockKind kind, std::uint64_t offset, std::uint64_t length,
                   std::chrono::milliseconds timeout);
// One attempt, no waiting.
bool tryLockFileRange(int fd, LockKind kind, std::uint64_t offset, std::uint64_t length);
void unlockFileRange(int fd, std::uint64_t offset, std::uint64_t length);

}  // namespace platform
