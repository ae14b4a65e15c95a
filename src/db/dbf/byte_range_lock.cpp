// Byte-range locks compatible with FoxPro, so other programs can share the tables.
#include "db/dbf/byte_range_lock.h"

#include <system_error>

#include <fmt/format.h>

#include "db/backend.h"
#include "platform/file_lock.h"

namespace db::dbf {
namespace {

bool lockOne(int fd, platform::LockKind kind, std::uint64_t offset,
             std::chrono::milliseconds timeout) {
    try {
        return platform::lockFileRange(fd, kind, offset, 1, timeout);
    } catch (const std::system_error& error) {
        throw Error(fmt::format("Erro ao bloquear registro: {}.", error.code().message()));
    }
}

}  // namespace

bool lockByte(int fd, std::uint64_t offset, std::chrono::milliseconds timeout) {
    return lockOne(fd, platform::LockKind::Exclusive, offset, timeout);
}

bool lockByteShared(int fd, std::uint64_t offset, std::chrono::milliseconds timeout) {
    return lockOne(fd, platform::LockKind::Shared, offset, timeout);
}

void unlockByte(int fd, std::uint64_t offset) {
    platform::unlockFileRange(fd, offset, 1);
}

bool tryLockWholeFile(int fd) {
    try {
        return platform::tryLockFileRange(fd, platform::LockKind::Exclusive, 0, 0);
    } catch (const std::system_error& error) {
        throw Error(fmt::format("Erro ao bloquear registro: {}.", error.code().message()));
    }
}
ByteLock& ByteLock::operator=(ByteLock&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = other.fd_;
        offset_ = other.offset_;
        other.fd_ = -1;
    }
    return *this;
}

void ByteLock::release() {
    if (fd_ >= 0) {
        unlockByte(fd_, offset_);
        fd_ = -1;
    }
}

}  // namespace db::dbf
