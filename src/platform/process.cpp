// Starts other programs without a shell and tells whether one is already running.
#include "platform/process.h"

#include <dirent.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

#include <fmt/format.h>

#include "platform/code_page.h"
#include "platform/system_error.h"

extern char** environ;

namespace platform {
namespace {

// The last component of a path written with either separator (Wine shows "C:\QV\X.EXE").
std::string_view baseName(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool runsExecutable(const std::string& processFolder, std::string_view executableName) {
    std::error_code error;
    std::string executable = std::filesystem::read_symlink(processFolder + "/exe", error).string();
    constexpr std::string_view kDeleted = " (deleted)";  // replaced on disk while running
    if (std::string_view(executable).ends_with(kDeleted)) {
        executable.resize(executable.size() - kDeleted.size());
    }
    if (!error && equalsIgnoringCase(baseName(executable), executableName)) {
        return true;
    }
    std::ifstream cmdline(processFolder + "/cmdline", std::ios::binary);
    std::string firstArgument;
    std::getline(cmdline, firstArgument, '\0');
    return !firstArgument.empty() && equalsIgnoringCase(baseName(firstArgument), executableName);
}

}  // namespace

int startProgram(const std::string& program, const std::vector<std::string>& arguments, bool wait) {
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    pid_t child = 0;
    // posix_spawnp searches PATH only when the name has no '/'.
    const int error =
        ::posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (error != 0) {
        throw std::runtime_error(fmt::format("Não foi possível executar o programa {}: {}", program,
                                             descricaoErro(error)));
    }
    if (!wait) {
        return 0;
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            throw std::runtime_error(fmt::format("Não foi possível aguardar o programa {}: {}",
                                                 program, descricaoErro(errno)));
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool isProgramRunning(std::string_view executableName) {
    std::unique_ptr<DIR, int (*)(DIR*)> proc(::opendir("/proc"), ::closedir);
    if (!proc) {
        return false;
    }
    const uid_t user = ::geteuid();
    while (const dirent* entry = ::readdir(proc.get())) {
        const std::string_view name = entry->d_name;
        if (name.empty() || name.find_first_not_of("0123456789") != std::string_view::npos) {
            continue;
        }
        const std::string folder = fmt::format("/proc/{}", name);
        struct stat info {};
        if (::stat(folder.c_str(), &info) == 0 && info.st_uid == user &&
            runsExecutable(folder, executableName)) {
            return true;
        }
    }
    return false;
}

}  // namespace platform
