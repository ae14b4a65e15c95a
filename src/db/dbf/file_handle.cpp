// Self-closing file descriptor and the exact reads and writes table files need.
#include "db/dbf/file_handle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "db/backend.h"

namespace db::dbf {
namespace {

[[noreturn]] void failWithErrno(std::string_view what, const std::filesystem::path& path) {
    const int error = errno;
    throw Error(
        fmt::format("Erro ao {} o arquivo {}: {}.", what, path.string(), std::strerror(error)));
}

}  // namespace

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = other.release();
    }
    return *this;
}

FileHandle::~FileHandle() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

int FileHandle::release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

FileHandle openFile(const std::filesystem::path& path, int flags, unsigned mode) {
    int fd = -1;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (errno == ENOENT) {
            throw Error(fmt::format("Arquivo {} não encontrado.", path.string()));
        }
        if (errno == EEXIST) {
            throw Error(fmt::format("O arquivo {} já existe.", path.string()));
        }
        failWithErrno("abrir", path);
    }
    return FileHandle(fd);
}

std::uint64_t fileSize(int fd, const std::filesystem::path& path) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        failWithErrno("consultar", path);
    }
    return static_cast<std::uint64_t>(info.st_size);
}

void readExactly(int fd, std::uint64_t offset, std::span<std::uint8_t> bytes,
                 const std::filesystem::path& path) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::pread(fd, bytes.data() + done, bytes.size() - done,
                                    static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            failWithErrno("ler", path);
        }
        if (got == 0) {
            throw Error(fmt::format("O arquivo {} está truncado: faltam dados na posição {}.",
                                    path.string(), offset + done));
        }
        done += static_cast<std::size_t>(got);
    }
}

void writeExactly(int fd, std::uint64_t offset, std::span<const std::uint8_t> bytes,
                  const std::filesystem::path& path) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                                     static_cast<off_t>(offset + done));
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            failWithErrno("gravar", path);
        }
        done += static_cast<std::size_t>(put);
    }
}

void syncData(int fd, const std::filesystem::path& path) {
    if (::fdatasync(fd) != 0) {
        failWithErrno("gravar em disco", path);
    }
}

void syncFolder(const std::filesystem::path& folder) {
    FileHandle handle =
        openFile(folder.empty() ? std::filesystem::path(".") : folder, O_RDONLY | O_DIRECTORY);
    if (::fsync(handle.get()) != 0) {
        failWithErrno("gravar em disco", folder);
    }
}

}  // namespace db::dbf
