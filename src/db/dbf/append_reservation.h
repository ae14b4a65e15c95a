#pragma once

#include <chrono>
#include <filesystem>
#include <memory>

#include "db/backend.h"

// A table's append lock (the header byte) held by this process across several statements, so
// that a number read from the table and the row that uses it are one step for every other
// writer. The table's own appends and edits in this process go on under it instead of
// waiting for it. Reservations are scoped: the first one taken on a table is let go last.
namespace db::dbf {

// How long a number-then-insert waits for other writers: longer than a plain write, since
// losing the record of an authorisation costs more than waiting.
inline constexpr std::chrono::milliseconds kReservationTimeout{60000};

// Throws db::Error (Portuguese) when the lock is not granted in time.
std::unique_ptr<ReservaInclusao> reserveAppends(const std::filesystem::path& table,
                                                std::chrono::milliseconds timeout);

// Whether this process holds the append lock of the table open at `fd`.
bool appendsReservedHere(int fd);

// While a reservation is held every lock of this process waits as long as it does (the rest of
// a recording must not fail after 5 s either); zero otherwise.
std::chrono::milliseconds reservedLockWait();

}  // namespace db::dbf
