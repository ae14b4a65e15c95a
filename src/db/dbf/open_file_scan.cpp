// Finds another process still holding a file open, before a table is rewritten.
#include "db/dbf/open_file_scan.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <memory>
#include <string>
#include <string_view>

namespace db::dbf {
namespace {

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};
using Directory = std::unique_ptr<DIR, DirCloser>;

std::optional<long> numericName(std::string_view name) {
    long value = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), value);
    if (name.empty() || error != std::errc() || end != name.data() + name.size()) {
        return std::nullopt;
    }
    return value;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

std::optional<pid_t> findOtherOpener(const std::filesystem::path& path, int ownDescriptor) {
    struct stat target {};
    if (::stat(path.c_str(), &target) != 0) {
        return std::nullopt;
    }
    const pid_t self = ::getpid();
    Directory processes(::opendir("/proc"));
    if (!processes) {
        return std::nullopt;
    }
    while (const dirent* process = ::readdir(processes.get())) {
        const auto pid = numericName(process->d_name);
        if (!pid) {
            continue;
        }
        const std::string fdFolder = "/proc/" + std::string(process->d_name) + "/fd";
        Directory descriptors(::opendir(fdFolder.c_str()));
        if (!descriptors) {
            continue;  // gone, or another user's process we may not inspect
        }
        while (const dirent* descriptor = ::readdir(descriptors.get())) {
            const auto fd = numericName(descriptor->d_name);
            if (!fd ||
                (*pid == self && (*fd == ownDescriptor || *fd == ::dirfd(descriptors.get())))) {
                continue;
            }
            struct stat opened {};
            const std::string link = fdFolder + "/" + descriptor->d_name;
            if (::stat(link.c_str(), &opened) == 0 && sameFile(opened, target)) {
                return static_cast<pid_t>(*pid);
            }
        }
    }
    return std::nullopt;
}

}  // namespace db::dbf
