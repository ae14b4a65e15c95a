#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_dir.h"

extern char** environ;

namespace testing_support {

struct Saida {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs a program to its end with extra environment variables ("NAME=value") and no terminal
// on its standard input, which reads the file `entrada`; returns its exit status and what it
// printed.
inline Saida executarPrograma(const std::string& programa, const std::vector<std::string>& args,
                              const std::vector<std::string>& ambienteExtra = {},
                              const std::string& entrada = "/dev/null") {
    PastaTemporaria capturas;
    const std::string out = (capturas.caminho() / "out").string();
    const std::string err = (capturas.caminho() / "err").string();

    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_addopen(&acoes, STDIN_FILENO, entrada.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&acoes, STDOUT_FILENO, out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&acoes, STDERR_FILENO, err.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);

    std::vector<std::string> argumentos{programa};
    argumentos.insert(argumentos.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argumentos) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> ambiente = ambienteExtra;
    for (char** e = environ; *e != nullptr; ++e) {
        // A display would turn VAREr2 to its desktop windows, which nobody answers here.
        const std::string_view variavel = *e;
        if (variavel.starts_with("DISPLAY=") || variavel.starts_with("WAYLAND_DISPLAY=")) {
            continue;
        }
        ambiente.emplace_back(*e);
    }
    std::vector<char*> envp;
    for (auto& e : ambiente) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);

    Saida saida;
    pid_t pid = 0;
    if (posix_spawn(&pid, programa.c_str(), &acoes, nullptr, argv.data(), envp.data()) == 0) {
        int estado = 0;
        waitpid(pid, &estado, 0);
        saida.status = WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
    }
    posix_spawn_file_actions_destroy(&acoes);
    saida.out = lerArquivo(out);
    saida.err = lerArquivo(err);
    return saida;
}

}  // namespace testing_support
