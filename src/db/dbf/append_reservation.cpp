// A table's append lock held by this process across the statements that number a new row.
#include "db/dbf/append_reservation.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <map>
#include <mutex>
#include <utility>

#include <fmt/format.h>

#include "db/dbf/byte_range_lock.h"
#include "db/dbf/file_handle.h"

namespace db::dbf {
namespace {

using FileId = std::pair<dev_t, ino_t>;

// Counts, per file, the reservations this process holds, so a nested request on a table joins the
// one already there instead of waiting on its own process's lock. reserveAppends takes the header
// byte and registers it, the Reservation destructor uncounts it, and the two queries let other
// code see what is held. One mutex guards the shared map.
std::mutex& registryMutex() {
    static std::mutex mutex;
    return mutex;
}

// Reservations held now, by file; nested ones on one table are counted.
std::map<FileId, int>& registry() {
    static std::map<FileId, int> held;
    return held;
}

// Device and inode identify the file whatever path opened it; a failed fstat gives {0, 0}.
FileId idOf(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return {0, 0};
    }
    return {info.st_dev, info.st_ino};
}

class Reservation final : public ReservaInclusao {
  public:
    Reservation(FileHandle file, FileId id) : file_(std::move(file)), id_(id) {}
    ~Reservation() override {
        {
            const std::lock_guard guard(registryMutex());
            if (--registry()[id_] == 0) {
                // Entries at zero must go: reservedLockWait tests for an empty map and
                // appendsReservedHere for presence.
                registry().erase(id_);
            }
        }
        // A nested reservation's descriptor never took the lock, and the lock belongs to the open
        // file that did, so this leaves the outer one in place.
        unlockByte(file_.get(), kHeaderLockOffset);
    }

  private:
    FileHandle file_;
    FileId id_;
};

}  // namespace

std::unique_ptr<ReservaInclusao> reserveAppends(const std::filesystem::path& table,
                                                std::chrono::milliseconds timeout) {
    FileHandle file = openFile(table, O_RDWR);
    const FileId id = idOf(file.get());
    {
        const std::lock_guard guard(registryMutex());
        if (const auto held = registry().find(id); held != registry().end()) {
            ++held->second;
            return std::make_unique<Reservation>(std::move(file), id);
        }
    }
    // The mutex is free during this wait, so other threads can still query or release.
    if (!lockByte(file.get(), kHeaderLockOffset, timeout)) {
        throw Error(fmt::format(
            "A tabela {} está bloqueada por outro usuário; o registro não foi incluído.",
            table.string()));
    }
    const std::lock_guard guard(registryMutex());
    ++registry()[id];
    return std::make_unique<Reservation>(std::move(file), id);
}

std::chrono::milliseconds reservedLockWait() {
    const std::lock_guard guard(registryMutex());
    return registry().empty() ? std::chrono::milliseconds::zero() : kReservationTimeout;
}

bool appendsReservedHere(int fd) {
    const std::lock_guard guard(registryMutex());
    return registry().count(idOf(fd)) != 0;
}

}  // namespace db::dbf
