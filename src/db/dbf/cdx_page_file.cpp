// Page-level access to a .cdx file: checked reads and writes and the free list.
#include "db/dbf/cdx_page_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "db/backend.h"
#include "db/dbf/byte_range_lock.h"

namespace db::dbf::cdx {
namespace {

constexpr std::uint8_t kUpdatingMark[4] = {'Q', 'V', 'A', 'T'};

[[noreturn]] void ioError(const char* verb, const std::filesystem::path& path, int error) {
    throw db::Error(
        fmt::format("Erro ao {} o índice {}: {}", verb, path.string(), std::strerror(error)));
}

}  // namespace

PageFile::PageFile(std::filesystem::path path, Access access)
    : path_(std::move(path)), access_(access) {
    const int flags = (access == Access::ReadWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC;
    fd_ = ::open(path_.c_str(), flags);
    if (fd_ < 0) {
        ioError("abrir", path_, errno);
    }
    if (size() < kFileHeaderSize) {
        ::close(fd_);
        fd_ = -1;
        throw db::Error(fmt::format(
            "O índice {} está danificado (arquivo menor que o cabeçalho). Recrie os índices.",
            path_.string()));
    }
}

PageFile::~PageFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

std::uint64_t PageFile::size() const {
    struct stat info {};
    if (::fstat(fd_, &info) != 0) {
        ioError("ler", path_, errno);
    }
    return static_cast<std::uint64_t>(info.st_size);
}

void PageFile::damaged(const std::string& detail) const {
    throw db::Error(fmt::format("O índice {} está danificado ({}). Recrie os índices da tabela.",
                                path_.string(), detail));
}

void PageFile::checkOffset(std::uint32_t offset, std::uint32_t minimum) const {
    if (offset % kPageSize != 0) {
        damaged(fmt::format("ponteiro {} desalinhado", offset));
    }
    if (offset < minimum || std::uint64_t{offset} + kPageSize > size()) {
        damaged(fmt::format("ponteiro {} fora do arquivo", offset));
    }
}

Page PageFile::read(std::uint32_t offset) const {
    checkOffset(offset, 0);
    Page page{};
    std::size_t done = 0;
    while (done < page.size()) {
        const ssize_t n =
            ::pread(fd_, page.data() + done, page.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            ioError("ler", path_, errno);
        }
        if (n == 0) {
            damaged("arquivo truncado");
        }
        done += static_cast<std::size_t>(n);
    }
    return page;
}

Page PageFile::readNode(std::uint32_t offset) const {
    checkOffset(offset, kFileHeaderSize);
    return read(offset);
}

void PageFile::write(std::uint32_t offset, const Page& page) {
    if (!writable()) {
        throw db::Error(fmt::format("O índice {} foi aberto só para leitura.", path_.string()));
    }
    std::size_t done = 0;
    while (done < page.size()) {
        const ssize_t n = ::pwrite(fd_, page.data() + done, page.size() - done,
                                   static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            ioError("gravar", path_, n < 0 ? errno : EIO);
        }
        done += static_cast<std::size_t>(n);
    }
}

std::uint32_t PageFile::allocate() {
    Page header = read(0);
    const std::uint32_t head = readLittle32(header.data() + kFreeListOffset);
    if (head != kNoPage && head % kPageSize == 0 && head >= kFileHeaderSize &&
        std::uint64_t{head} + kPageSize <= size()) {
        std::uint32_t next = kNoPage;
        // A head in any other form may belong to another program's convention: left alone.
        if (decodeFreeNode(read(head), next) &&
            (next == kNoPage || (next % kPageSize == 0 && next >= kFileHeaderSize &&
                                 std::uint64_t{next} + kPageSize <= size() && next != head))) {
            writeLittle32(header.data() + kFreeListOffset, next);
            write(0, header);
            return head;
        }
    }
    const std::uint64_t end = (size() + kPageSize - 1) / kPageSize * kPageSize;
    if (end + kPageSize > 0xFFFFFFFFu) {
        throw db::Error(
            fmt::format("O índice {} atingiu o tamanho máximo de 4 GB.", path_.string()));
    }
    const auto offset = static_cast<std::uint32_t>(end);
    write(offset, Page{});
    return offset;
}

void PageFile::release(std::uint32_t offset) {
    Page header = read(0);
    write(offset, encodeFreeNode(readLittle32(header.data() + kFreeListOffset)));
    writeLittle32(header.data() + kFreeListOffset, offset);
    write(0, header);
}

void PageFile::bumpVersion() {
    Page header = read(0);
    writeLittle32(header.data() + kVersionOffset, readLittle32(header.data() + kVersionOffset) + 1);
    write(0, header);
}

void PageFile::sync() {
    if (::fdatasync(fd_) != 0) {
        ioError("gravar", path_, errno);
    }
}

bool PageFile::lock(bool exclusive, std::chrono::milliseconds timeout) {
    if (lockDepth_ > 0 && (lockExclusive_ || !exclusive)) {
        ++lockDepth_;
        return true;
    }
    if (lockDepth_ > 0) {
        throw db::Error(fmt::format("O índice {} já está bloqueado para leitura.", path_.string()));
    }
    const bool taken = exclusive ? lockByte(fd_, kIndexLockOffset, timeout)
                                 : lockByteShared(fd_, kIndexLockOffset, timeout);
    if (taken) {
        lockDepth_ = 1;
        lockExclusive_ = exclusive;
    }
    return taken;
}

void PageFile::unlock() {
    if (lockDepth_ > 0 && --lockDepth_ == 0) {
        unlockByte(fd_, kIndexLockOffset);
    }
}

bool PageFile::updating() const {
    const Page header = read(0);
    return std::equal(std::begin(kUpdatingMark), std::end(kUpdatingMark),
                      header.begin() + kUpdatingMarkOffset);
}

void PageFile::setUpdating(bool updating) {
    Page header = read(0);
    for (std::size_t i = 0; i < sizeof kUpdatingMark; ++i) {
        header[kUpdatingMarkOffset + i] = updating ? kUpdatingMark[i] : 0;
    }
    write(0, header);
    // Only the mark must reach the disk before the change; a clear mark lost in a crash costs
    // a rebuild, nothing more.
    if (updating) {
        sync();
    }
}

void PageFile::overwrite(const std::vector<std::uint8_t>& image) {
    if (!writable()) {
        throw db::Error(fmt::format("O índice {} foi aberto só para leitura.", path_.string()));
    }
    const auto put = [&](std::size_t from, std::size_t to) {
        std::size_t done = from;
        while (done < to) {
            const ssize_t n =
                ::pwrite(fd_, image.data() + done, to - done, static_cast<off_t>(done));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                ioError("gravar", path_, n < 0 ? errno : EIO);
            }
            done += static_cast<std::size_t>(n);
        }
    };
    put(kPageSize, image.size());
    if (::ftruncate(fd_, static_cast<off_t>(image.size())) != 0) {
        ioError("gravar", path_, errno);
    }
    sync();
    put(0, kPageSize);
    sync();
}

IndexLock::IndexLock(PageFile& file, bool exclusive, std::chrono::milliseconds timeout)
    : file_(file) {
    if (!file_.lock(exclusive, timeout)) {
        throw db::Error(
            fmt::format("O índice {} está bloqueado por outro usuário.", file_.path().string()));
    }
}

}  // namespace db::dbf::cdx
