// Reads and appends memos in FoxPro .fpt and dBase III .dbt files.
#include "db/dbf/memo_file.h"

#include <fcntl.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include <fmt/format.h>

#include "db/backend.h"
#include "db/dbf/byte_order.h"
#include "db/dbf/byte_range_lock.h"

namespace db::dbf {
namespace {

constexpr std::uint32_t kDBase3BlockSize = 512;
constexpr std::size_t kFoxProBlockHeaderSize = 8;
constexpr std::uint32_t kFoxProTextType = 1;
constexpr std::uint8_t kDBase3Terminator = 0x1A;
// Data must stay below the lock bytes.
constexpr std::uint64_t kMaxMemoFileSize = kHeaderLockOffset - 0x10000;

[[noreturn]] void damaged(const std::string& fileName, std::string_view detail) {
    throw Error(fmt::format("O arquivo de memorando {} está danificado: {}.", fileName, detail));
}

// Where memo bytes come from: a file on disk or an image in memory.
struct FileSource {
    int fd;
    const std::filesystem::path& path;
    std::uint64_t size;
    void read(std::uint64_t offset, std::span<std::uint8_t> bytes) const {
        readExactly(fd, offset, bytes, path);
    }
};

struct ImageSource {
    std::span<const std::uint8_t> image;
    std::uint64_t size;
    void read(std::uint64_t offset, std::span<std::uint8_t> bytes) const {
        std::memcpy(bytes.data(), image.data() + offset, bytes.size());
    }
};

std::uint32_t blockSizeOf(MemoFormat format, std::span<const std::uint8_t> header,
                          const std::string& fileName) {
    if (format == MemoFormat::DBase3) {
        return kDBase3BlockSize;
    }
    const std::uint32_t size = readBigEndian(header.data() + 6, 2);
    if (size == 0) {
        damaged(fileName, "tamanho de bloco zero");
    }
    return size;
}

template <typename Source>
std::string readMemo(const Source& source, MemoFormat format, std::uint32_t blockSize,
                     std::uint32_t block, const std::string& fileName) {
    const std::uint64_t firstDataBlock = (kMemoHeaderSize + blockSize - 1) / blockSize;
    const std::uint64_t start = std::uint64_t{block} * blockSize;
    if (block < firstDataBlock || start >= source.size) {
        damaged(fileName, fmt::format("o bloco {} está fora do arquivo", block));
    }
    if (format == MemoFormat::FoxPro) {
        if (start + kFoxProBlockHeaderSize > source.size) {
            damaged(fileName, fmt::format("o bloco {} está incompleto", block));
        }
        std::uint8_t blockHeader[kFoxProBlockHeaderSize];
        source.read(start, blockHeader);
        const std::uint64_t length = readBigEndian(blockHeader + 4, 4);
        if (length > source.size - start - kFoxProBlockHeaderSize) {
            damaged(fileName,
                    fmt::format("o memorando do bloco {} ultrapassa o fim do arquivo", block));
        }
        std::string data(length, '\0');
        source.read(start + kFoxProBlockHeaderSize,
                    {reinterpret_cast<std::uint8_t*>(data.data()), data.size()});
        return data;
    }
    std::string data;
    std::vector<std::uint8_t> chunk;
    for (std::uint64_t at = start; at < source.size; at += chunk.size()) {
        chunk.resize(std::min<std::uint64_t>(blockSize, source.size - at));
        source.read(at, chunk);
        const auto end = std::find(chunk.begin(), chunk.end(), kDBase3Terminator);
        data.append(chunk.begin(), end);
        if (end != chunk.end()) {
            return data;
        }
    }
    damaged(fileName, fmt::format("o memorando do bloco {} não tem terminador", block));
}

}  // namespace

std::string parseMemo(std::span<const std::uint8_t> file, MemoFormat format, std::uint32_t block,
                      const std::string& fileName) {
    if (file.size() < kMemoHeaderSize) {
        damaged(fileName, "cabeçalho incompleto");
    }
    const ImageSource source{file, file.size()};
    return readMemo(source, format, blockSizeOf(format, file, fileName), block, fileName);
}

MemoFile::MemoFile(std::filesystem::path path, MemoFormat format, FileHandle file,
                   std::uint32_t blockSize)
    : path_(std::move(path)), format_(format), file_(std::move(file)), blockSize_(blockSize) {}

MemoFile MemoFile::open(const std::filesystem::path& path, MemoFormat format, bool writable) {
    FileHandle file = openFile(path, writable ? O_RDWR : O_RDONLY);
    if (fileSize(file.get(), path) < kMemoHeaderSize) {
        damaged(path.string(), "cabeçalho incompleto");
    }
    std::uint8_t header[kMemoHeaderSize];
    readExactly(file.get(), 0, header, path);
    const std::uint32_t blockSize = blockSizeOf(format, header, path.string());
    return MemoFile(path, format, std::move(file), blockSize);
}

void MemoFile::create(const std::filesystem::path& path, MemoFormat format) {
    std::uint8_t header[kMemoHeaderSize] = {};
    if (format == MemoFormat::FoxPro) {
        writeBigEndian(kMemoHeaderSize / kDefaultFoxProBlockSize, header, 4);
        writeBigEndian(kDefaultFoxProBlockSize, header + 6, 2);
    } else {
        writeLittleEndian(1, header, 4);  // the first block after the header
    }
    FileHandle file = openFile(path, O_WRONLY | O_CREAT | O_EXCL);
    writeExactly(file.get(), 0, header, path);
    syncData(file.get(), path);
}

std::string MemoFile::read(std::uint32_t block) const {
    const FileSource source{file_.get(), path_, fileSize(file_.get(), path_)};
    return readMemo(source, format_, blockSize_, block, path_.string());
}

std::uint32_t MemoFile::nextFreeBlock(std::uint64_t fileSize) const {
    std::uint8_t pointer[4];
    readExactly(file_.get(), 0, pointer, path_);
    const std::uint64_t stored =
        format_ == MemoFormat::FoxPro ? readBigEndian(pointer, 4) : readLittleEndian(pointer, 4);
    // A pointer behind the end of the file would overwrite someone's memo: never go below it.
    const std::uint64_t pastEnd = (fileSize + blockSize_ - 1) / blockSize_;
    const std::uint64_t firstDataBlock = (kMemoHeaderSize + blockSize_ - 1) / blockSize_;
    const std::uint64_t next = std::max({stored, pastEnd, firstDataBlock});
    if (next * blockSize_ > kMaxMemoFileSize) {
        throw Error(
            fmt::format("O arquivo de memorando {} atingiu o tamanho máximo.", path_.string()));
    }
    return static_cast<std::uint32_t>(next);
}

std::uint32_t MemoFile::write(std::string_view data, std::chrono::milliseconds lockTimeout) {
    std::vector<std::uint8_t> stored;
    if (format_ == MemoFormat::FoxPro) {
        stored.resize(kFoxProBlockHeaderSize);
        writeBigEndian(kFoxProTextType, stored.data(), 4);
        writeBigEndian(static_cast<std::uint32_t>(data.size()), stored.data() + 4, 4);
        stored.insert(stored.end(), data.begin(), data.end());
    } else {
        stored.assign(data.begin(), data.end());
        stored.push_back(kDBase3Terminator);
        stored.push_back(kDBase3Terminator);
    }
    if (data.size() > kMaxMemoFileSize) {
        throw Error(fmt::format("Memorando grande demais para o arquivo {}.", path_.string()));
    }
    stored.resize((stored.size() + blockSize_ - 1) / blockSize_ * blockSize_, 0);

    if (!lockByte(file_.get(), kHeaderLockOffset, lockTimeout)) {
        throw Error(fmt::format("O arquivo de memorando {} está bloqueado por outro usuário.",
                                path_.string()));
    }
    ByteLock lock(file_.get(), kHeaderLockOffset);
    const std::uint32_t first = nextFreeBlock(fileSize(file_.get(), path_));
    const std::uint64_t blocks = stored.size() / blockSize_;
    if ((first + blocks) * blockSize_ > kMaxMemoFileSize) {
        throw Error(
            fmt::format("O arquivo de memorando {} atingiu o tamanho máximo.", path_.string()));
    }
    writeExactly(file_.get(), std::uint64_t{first} * blockSize_, stored, path_);
    syncData(file_.get(), path_);
    std::uint8_t pointer[4];
    const auto next = static_cast<std::uint32_t>(first + blocks);
    if (format_ == MemoFormat::FoxPro) {
        writeBigEndian(next, pointer, 4);
    } else {
        writeLittleEndian(next, pointer, 4);
    }
    writeExactly(file_.get(), 0, pointer, path_);
    syncData(file_.get(), path_);
    return first;
}

}  // namespace db::dbf
