// Starts other programs without a shell, waiting for them or not.
#include "platform/process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fmt/format.h>

#include "platform/system_error.h"

extern char** environ;

namespace platform {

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

}  // namespace platform
