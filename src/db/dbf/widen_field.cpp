// Widens a character field by rewriting the table, refused while anyone else has it open.
#include "db/dbf/widen_field.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <fmt/format.h>

#include "db/backend.h"
#include "db/dbf/byte_order.h"
#include "db/dbf/byte_range_lock.h"
#include "db/dbf/open_file_scan.h"
#include "db/dbf/table_file.h"

namespace db::dbf {
namespace {

constexpr std::uint32_t kMaxRecordLength = 0xFFFF;
constexpr std::uint32_t kRecordsPerChunk = 512;

std::size_t fieldPosition(const TableHeader& header, std::string_view name,
                          const std::filesystem::path& path) {
    if (const auto position = findField(header.fields, name)) {
        return *position;
    }
    throw Error(fmt::format("O campo {} não existe na tabela {}.", name, path.string()));
}

[[noreturn]] void heldByOthers(const std::filesystem::path& path, std::string_view how) {
    throw Error(
        fmt::format("A tabela {} está aberta por outro aplicativo ({}); a estrutura não "
                    "foi alterada.",
                    path.string(), how));
}

void refuseWhileInUse(const std::filesystem::path& path, int fd, const TableHeader& header) {
    if (!tryLockWholeFile(fd)) {
        heldByOthers(path, "há um bloqueio ativo");
    }
    std::vector<std::pair<std::filesystem::path, int>> files{{path, fd}};
    if (header.hasMemoFields()) {
        for (MemoFormat format : {MemoFormat::FoxPro, MemoFormat::DBase3}) {
            files.emplace_back(memoPathFor(path, format), -1);
        }
    }
    for (const auto& [file, own] : files) {
        if (const auto pid = findOtherOpener(file, own)) {
            heldByOthers(path, fmt::format("processo {}", *pid));
        }
    }
}

TableHeader widenedHeader(const TableHeader& old, std::size_t position, std::uint32_t newWidth,
                          std::uint32_t recordCount) {
    TableHeader header = old;
    const std::uint32_t growth = newWidth - old.fields[position].length;
    header.fields[position].length = static_cast<std::uint16_t>(newWidth);
    for (std::size_t i = position + 1; i < header.fields.size(); ++i) {
        header.fields[i].offset += growth;
    }
    header.recordLength = static_cast<std::uint16_t>(old.recordLength + growth);
    header.recordCount = recordCount;
    const auto today = todayAsUpdateDate();
    std::copy(today.begin(), today.end(), header.prefix.begin() + kUpdateDateOffset);
    return header;
}

// Copies every record into `target` with the field widened (blank-padded, as xBase pads).
void copyRecords(int source, const std::filesystem::path& sourcePath, const TableHeader& old,
                 int target, const std::filesystem::path& targetPath, const TableHeader& header,
                 const FieldDescriptor& field) {
    const std::uint32_t keep = field.offset + field.length;
    const std::uint32_t growth = header.recordLength - old.recordLength;
    std::vector<std::uint8_t> oldChunk;
    std::vector<std::uint8_t> newChunk;
    std::uint64_t writeAt = header.headerLength;
    for (std::uint32_t first = 0; first < header.recordCount; first += kRecordsPerChunk) {
        const std::uint32_t count = std::min(kRecordsPerChunk, header.recordCount - first);
        oldChunk.resize(std::size_t{count} * old.recordLength);
        readExactly(source, old.headerLength + std::uint64_t{first} * old.recordLength, oldChunk,
                    sourcePath);
        newChunk.clear();
        for (std::uint32_t i = 0; i < count; ++i) {
            const auto record = oldChunk.begin() + std::ptrdiff_t{i} * old.recordLength;
            newChunk.insert(newChunk.end(), record, record + keep);
            newChunk.insert(newChunk.end(), growth, ' ');
            newChunk.insert(newChunk.end(), record + keep, record + old.recordLength);
        }
        writeExactly(target, writeAt, newChunk, targetPath);
        writeAt += newChunk.size();
    }
    const std::uint8_t endOfFile = kEndOfFile;
    writeExactly(target, writeAt, {&endOfFile, 1}, targetPath);
}

}  // namespace

void widenCharacterField(const std::filesystem::path& path, std::string_view fieldName,
                         std::uint32_t newWidth) {
    FileHandle file = openFile(path, O_RDWR);
    const TableHeader old = readTableHeader(file.get(), path);
    const std::size_t position = fieldPosition(old, fieldName, path);
    const FieldDescriptor& field = old.fields[position];
    if (field.type != FieldType::Character) {
        throw Error(fmt::format("O campo {} da tabela {} não é do tipo caractere.", field.name,
                                path.string()));
    }
    if (newWidth == field.length) {
        return;
    }
    if (newWidth < field.length) {
        throw Error(
            fmt::format("O campo {} da tabela {} tem {} caracteres; não é possível "
                        "reduzi-lo para {}.",
                        field.name, path.string(), field.length, newWidth));
    }
    if (old.recordLength + (newWidth - field.length) > kMaxRecordLength) {
        throw Error(
            fmt::format("O campo {} da tabela {} não pode ter {} caracteres: o registro "
                        "passaria de 65535 bytes.",
                        field.name, path.string(), newWidth));
    }
    refuseWhileInUse(path, file.get(), old);

    std::uint8_t storedCount[4];
    readExactly(file.get(), kRecordCountOffset, storedCount, path);
    const std::uint32_t count = readLittleEndian(storedCount, 4);
    const std::uint32_t held = old.recordsInFile(fileSize(file.get(), path));
    if (count > held) {
        throw Error(fmt::format(
            "A tabela {} está danificada: o cabeçalho indica {} registros, mas o arquivo contém "
            "{}. A estrutura não foi alterada.",
            path.string(), count, held));
    }
    const TableHeader header = widenedHeader(old, position, newWidth, count);

    std::filesystem::path temporary = path;
    temporary.replace_filename("." + path.filename().string() + "." + std::to_string(::getpid()) +
                               ".tmp");
    FileHandle target = openFile(temporary, O_WRONLY | O_CREAT | O_EXCL, 0600);
    try {
        struct stat info {};
        if (::fstat(file.get(), &info) == 0) {
            ::fchmod(target.get(), info.st_mode & 07777);
        }
        writeExactly(target.get(), 0, serializeTableHeader(header), temporary);
        copyRecords(file.get(), path, old, target.get(), temporary, header, field);
        syncData(target.get(), temporary);
        std::filesystem::rename(temporary, path);
    } catch (const std::filesystem::filesystem_error& error) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        throw Error(fmt::format("Erro ao substituir a tabela {}: {}.", path.string(),
                                error.code().message()));
    } catch (...) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        throw;
    }
    syncFolder(path.parent_path());
}

}  // namespace db::dbf
