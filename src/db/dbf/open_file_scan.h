#pragma once

#include <sys/types.h>
#include <filesystem>
#include <optional>

// Whether some process still has a file open, as far as Linux lets us see: every descriptor
// under /proc/<pid>/fd that we may inspect is compared by device and inode.
namespace db::dbf {

// The first process other than ourselves holding `path` open, or, in our own process, a
// descriptor other than `ownDescriptor`; nullopt when none is seen.
std::optional<pid_t> findOtherOpener(const std::filesystem::path& path, int ownDescriptor);

}  // namespace db::dbf
