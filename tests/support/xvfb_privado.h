/*
 * Runs a virtual X server and the programs shown on it as child processes, and drives their
 * windows from outside with xdotool. XvfbPrivado lets Xvfb choose a free display and learns its
 * number through a pipe; a ProcessoAoFundo reaches it when DISPLAY is given in its extra
 * environment. The esperar functions poll for a window by title and return an id, which teclas and
 * digitar then use. Each class ends its own child in the destructor, so declare the X server
 * before the programs that draw on it.
 */
#pragma once

// A private X server for the desktop's end-to-end runs: Xvfb on a display it picks itself,
// and xdotool to find windows and type into them as the clerk would.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/run_program.h"

namespace testing_support {

class XvfbPrivado {
  public:
    // Blocks until Xvfb has written its display number, which it does once it can take
    // connections, so no further wait is needed before using display().
    XvfbPrivado() {
        int canal[2];
        if (pipe(canal) != 0) {
            throw std::runtime_error("pipe");
        }
        posix_spawn_file_actions_t acoes;
        posix_spawn_file_actions_init(&acoes);
        // The write end of the pipe becomes descriptor 3 in the child, the number named after
        // -displayfd below.
        posix_spawn_file_actions_adddup2(&acoes, canal[1], 3);
        posix_spawn_file_actions_addopen(&acoes, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> argumentos{"Xvfb", "-displayfd", "3", "-nolisten",
                                            "tcp",  "-screen",    "0", "1280x1024x24"};
        std::vector<char*> argv;
        for (std::string& argumento : argumentos) {
            argv.push_back(argumento.data());
        }
        argv.push_back(nullptr);
        const int resultado = posix_spawnp(&pid_, "Xvfb", &acoes, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&acoes);
        // The parent's copy of the write end must be closed before reading; otherwise an Xvfb that
        // dies early would never cause an end of file and the loop below would hang.
        close(canal[1]);
        if (resultado != 0) {
            close(canal[0]);
            throw std::runtime_error("Xvfb não iniciou");
        }
        std::string numero;
        char letra = 0;
        // Reads up to the newline or the end of file: "99\n" leaves "99" in numero and ":99" in
        // display_.
        while (read(canal[0], &letra, 1) == 1 && letra != '\n') {
            numero += letra;
        }
        close(canal[0]);
        // The pipe closed without a digit, so Xvfb ended before it had a display.
        if (numero.empty()) {
            throw std::runtime_error("Xvfb não informou o display");
        }
        display_ = ":" + numero;
    }
    ~XvfbPrivado() {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    // A copy would signal and wait for the same Xvfb twice.
    XvfbPrivado(const XvfbPrivado&) = delete;
    XvfbPrivado& operator=(const XvfbPrivado&) = delete;

    const std::string& display() const { return display_; }

    // Only the standard output is returned, so a search that fails looks the same as one that
    // finds nothing: empty.
    std::string xdotool(const std::vector<std::string>& argumentos) const {
        return executarPrograma("/usr/bin/xdotool", argumentos, {"DISPLAY=" + display_}).out;
    }

    // The id of a visible window whose title contains `titulo`; empty after `segundos`.
    std::string esperarJanela(const std::string& titulo, int segundos = 60) const {
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(segundos);
        while (std::chrono::steady_clock::now() < limite) {
            // xdotool takes the name as a regular expression, so characters such as "(" or "." in
            // `titulo` have their special meaning.
            std::string ids = xdotool({"search", "--onlyvisible", "--name", titulo});
            if (!ids.empty()) {
                // The ids come one a line; "123\n456\n" returns "123".
                return ids.substr(0, ids.find('\n'));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return {};
    }

    // Like esperarJanela, for a window other than `outra` (two windows may share a title).
    std::string esperarOutraJanela(const std::string& titulo, const std::string& outra,
                                   int segundos = 60) const {
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(segundos);
        while (std::chrono::steady_clock::now() < limite) {
            const std::string ids = xdotool({"search", "--onlyvisible", "--name", titulo});
            // Goes through the ids line by line. With "123\n456\n" and `outra` "123", the first
            // turn ends at 3 and is skipped, the next starts at 4 and returns "456".
            for (std::size_t inicio = 0; inicio < ids.size();) {
                // Without a final newline find gives npos, and the minimum turns that into the end
                // of the text.
                const std::size_t fim = std::min(ids.find('\n', inicio), ids.size());
                const std::string id = ids.substr(inicio, fim - inicio);
                if (!id.empty() && id != outra) {
                    return id;
                }
                inicio = fim + 1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return {};
    }

    // The titles of the windows on the screen, one a line, for a failure's message.
    std::string janelasVisiveis() const {
        std::string titulos;
        // The pattern "." needs at least one character, so windows without a title are left out.
        std::string ids = xdotool({"search", "--onlyvisible", "--name", "."});
        for (std::size_t inicio = 0; inicio < ids.size();) {
            const std::size_t fim = std::min(ids.find('\n', inicio), ids.size());
            titulos += xdotool({"getwindowname", ids.substr(inicio, fim - inicio)});
            inicio = fim + 1;
        }
        return titulos;
    }

    // Gives the window the keyboard and presses the keys (xdotool names: "Return", "Tab").
    void teclas(const std::string& janela, const std::vector<std::string>& nomes) const {
        // The keys below name no window and go to whichever has the focus; --sync waits for the
        // change, without which the first ones could land in another window.
        xdotool({"windowfocus", "--sync", janela});
        std::vector<std::string> argumentos{"key", "--delay", "40"};
        argumentos.insert(argumentos.end(), nomes.begin(), nomes.end());
        xdotool(argumentos);
    }

    // Types `texto` as characters, where teclas presses keys by name. It takes the focus first for
    // the same reason.
    void digitar(const std::string& janela, const std::string& texto) const {
        xdotool({"windowfocus", "--sync", janela});
        xdotool({"type", "--delay", "20", texto});
    }

  private:
    pid_t pid_ = 0;
    std::string display_;
};

// A program running on its own while the test drives its windows.
class ProcessoAoFundo {
  public:
    // If the spawn fails there is no exception: pid_ stays 0, terminou() waits its full time and
    // returns false, and status() stays -1.
    ProcessoAoFundo(const std::string& programa, const std::vector<std::string>& args,
                    const std::vector<std::string>& ambienteExtra, const std::string& saida) {
        posix_spawn_file_actions_t acoes;
        posix_spawn_file_actions_init(&acoes);
        posix_spawn_file_actions_addopen(&acoes, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&acoes, STDOUT_FILENO, saida.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // The actions run in order, so this must follow the opening of stdout for both streams to
        // end up in `saida`.
        posix_spawn_file_actions_adddup2(&acoes, STDOUT_FILENO, STDERR_FILENO);
        std::vector<std::string> argumentos{programa};
        argumentos.insert(argumentos.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& argumento : argumentos) {
            argv.push_back(argumento.data());
        }
        argv.push_back(nullptr);
        // The extra variables go first because glibc's getenv returns the first match, so they win
        // over an inherited variable of the same name.
        std::vector<std::string> ambiente = ambienteExtra;
        for (char** e = environ; *e != nullptr; ++e) {
            ambiente.emplace_back(*e);
        }
        std::vector<char*> envp;
        // envp points into ambiente, which must not change again before the spawn.
        for (std::string& variavel : ambiente) {
            envp.push_back(variavel.data());
        }
        envp.push_back(nullptr);
        if (posix_spawn(&pid_, programa.c_str(), &acoes, nullptr, argv.data(), envp.data()) != 0) {
            pid_ = 0;
        }
        posix_spawn_file_actions_destroy(&acoes);
    }
    ~ProcessoAoFundo() {
        // terminou(0) also reaps a child that has already ended; its pid may then belong to
        // another process and must not be signalled.
        if (pid_ != 0 && !terminou(0)) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    ProcessoAoFundo(const ProcessoAoFundo&) = delete;
    ProcessoAoFundo& operator=(const ProcessoAoFundo&) = delete;

    // Whether it ended within `segundos`; its exit status is then kept.
    bool terminou(int segundos) {
        // A child can be waited for only once, so the first result is remembered and later calls
        // answer from it.
        if (fim_) {
            return true;
        }
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(segundos);
        // The check comes before the clock is read, so even 0 seconds looks once at the child.
        do {
            int estado = 0;
            if (pid_ != 0 && waitpid(pid_, &estado, WNOHANG) == pid_) {
                fim_ = true;
                // A program ended by a signal gives -1, the same value as before the end, so
                // status() tells something only after terminou() returned true.
                status_ = WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        } while (std::chrono::steady_clock::now() < limite);
        return false;
    }
    int status() const { return status_; }

  private:
    pid_t pid_ = 0;
    bool fim_ = false;
    int status_ = -1;
};

}  // namespace testing_support
