// Starts a program that runs on its own after the caller ends.
#include "platform/detached_process.h"

#include <fcntl.h>
#include <spawn.h>

#include <stdexcept>

#include <fmt/format.h>

#include "platform/system_error.h"

extern char** environ;

namespace platform {
namespace {

void checar(int erro, const std::string& program) {
    if (erro != 0) {
        throw std::runtime_error(fmt::format("Não foi possível executar o programa {}: {}", program,
                                             descricaoErro(erro)));
    }
}

}  // namespace

void startDetached(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t acoes;
    posix_spawnattr_t atributos;
    posix_spawn_file_actions_init(&acoes);
    posix_spawnattr_init(&atributos);
    for (const int fd : {0, 1, 2}) {
        posix_spawn_file_actions_addopen(&acoes, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    }
    posix_spawnattr_setflags(&atributos, POSIX_SPAWN_SETSID);
    pid_t filho = 0;
    const int erro =
        ::posix_spawn(&filho, program.c_str(), &acoes, &atributos, argv.data(), environ);
    posix_spawn_file_actions_destroy(&acoes);
    posix_spawnattr_destroy(&atributos);
    checar(erro, program);
}

}  // namespace platform
