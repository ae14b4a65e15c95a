// Writes a file beside its target and renames it over, so nobody sees half a file.
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <fmt/format.h>

#include "platform/paths.h"
#include "platform/system_error.h"

namespace platform {
namespace {

[[noreturn]] void fail(const std::string& path, int error) {
    throw std::runtime_error(
        fmt::format("Não foi possível gravar o arquivo {}: {}.", path, descricaoErro(error)));
}

// Read, not set and restored, so other threads never create files under a wrong mask.
mode_t currentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) {
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
        }
    }
    return 022;
}

}  // namespace

void writeFileAtomically(const std::string& path, std::string_view bytes) {
    const std::string target = resolvePath(path).string();
    std::string temporary = target + ".XXXXXX";
    const int descriptor = ::mkstemp(temporary.data());
    if (descriptor < 0) {
        fail(path, errno);
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t step = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (step < 0 && errno == EINTR) {
            continue;
        }
        if (step <= 0) {
            const int error = step < 0 ? errno : EIO;
            ::close(descriptor);
            ::unlink(temporary.c_str());
            fail(path, error);
        }
        written += static_cast<std::size_t>(step);
    }
    // Other programs open the file by name; give it the usual permissions, not mkstemp's 0600.
    ::fchmod(descriptor, 0666 & ~currentUmask());
    if (::fsync(descriptor) != 0 || ::close(descriptor) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        fail(path, error);
    }
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        fail(path, error);
    }
    // The rename itself reaches the disk with the folder.
    const std::string folder = std::filesystem::path(target).parent_path().string();
    const int directory =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0) {
        ::fsync(directory);
        ::close(directory);
    }
}

}  // namespace platform
