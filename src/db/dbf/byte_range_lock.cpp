// Byte-range locks compatible with FoxPro, so other programs can share the tables.
#include "db/dbf/byte_range_lock.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include <fmt/format.h>

#include "db/backend.h"

namespace db::dbf {
namespace {

struct flock lockRequest(short type, std::uint64_t offset, std::uint64_t length) {
    struct flock request {};
    request.l_type = type;
    request.l_whence = SEEK_SET;
    request.l_start = static_cast<off_t>(offset);
    request.l_len = static_cast<off_t>(length);
    request.l_pid = 0;  // required by open-file-description locks
    return request;
}

// One non-blocking attempt: true when taken, false on contention.
bool tryLock(int fd, std::uint64_t offset, std::uint64_t length) {
    struct flock request = lockRequest(F_WRLCK, offset, length);
    while (::fcntl(fd, F_OFD_SETLK, &request) != 0) {
        if (errno == EINTR) {
            continue;
        }
        if (errno == EACCES || errno == EAGAIN) {
            return false;
        }
        throw Error(fmt::format("Erro ao bloquear registro: {}.", std::strerror(errno)));
    }
    return true;
}

}  // namespace

bool lockByte(int fd, std::uint64_t offset, std::chrono::milliseconds timeout) {
    // Polling rather than F_OFD_SETLKW: a blocking wait could not be bounded.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    auto pause = std::chrono::milliseconds(1);
    while (!tryLock(fd, offset, 1)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
    return true;
}

void unlockByte(int fd, std::uint64_t offset) {
    struct flock request = lockRequest(F_UNLCK, offset, 1);
    ::fcntl(fd, F_OFD_SETLK, &request);
}

bool tryLockWholeFile(int fd) {
    return tryLock(fd, 0, 0);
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
