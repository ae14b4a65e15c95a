#pragma once

// A CUPS scheduler of the test's own: a cupsd on a Unix socket in a temporary folder, with one
// raw queue whose device is a capturing backend that keeps each job's document and the copies
// the scheduler asked for. Nothing depends on the system's cupsd.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

extern char** environ;

namespace testing_support {

struct TrabalhoImpresso {
    std::string documento;  // the bytes the backend received
    int copias = 0;
};

class CupsPrivado {
  public:
    explicit CupsPrivado(const std::string& fila = "FilaTeste") : fila_(fila) {
        const std::filesystem::path raiz = pasta_.caminho();
        for (const char* sub : {"conf", "spool", "cache", "state", "log", "saida", "bin/backend"}) {
            std::filesystem::create_directories(raiz / sub);
        }
        std::filesystem::create_directory_symlink("/usr/lib/cups/daemon", raiz / "bin/daemon");
        const std::string r = raiz.string();
        gravarArquivo(raiz / "conf/cups-files.conf",
                      "ServerRoot " + r + "/conf\nRequestRoot " + r + "/spool\nCacheDir " + r +
                          "/cache\nStateDir " + r + "/state\nServerBin " + r +
                          "/bin\nDataDir /usr/share/cups\nErrorLog " + r +
                          "/log/error_log\nAccessLog " + r + "/log/access_log\nPageLog " + r +
                          "/log/page_log\nSandboxing Relaxed\n");
        gravarArquivo(raiz / "conf/cupsd.conf",
                      "Listen " + socket() +
                          "\nBrowsing No\nDefaultAuthType None\n<Location />\n  Order "
                          "allow,deny\n  Allow all\n</Location>\n<Policy default>\n  <Limit "
                          "All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
        const std::filesystem::path backend = raiz / "bin/backend/captura";
        gravarArquivo(backend,
                      "#!/bin/sh\n"
                      "if [ $# -eq 0 ]; then echo 'direct captura \"Unknown\" \"Captura\"'; "
                      "exit 0; fi\n"
                      "saida=" +
                          r +
                          "/saida/job-$1\n"
                          "if [ -n \"$6\" ]; then cat \"$6\" > \"$saida.tmp\"; else cat > "
                          "\"$saida.tmp\"; fi\n"
                          "echo \"$4\" > \"$saida.copias\"\n"
                          "mv \"$saida.tmp\" \"$saida.doc\"\n");
        // Run as its owner (0700), so it may write the test's folder.
        std::filesystem::permissions(backend, std::filesystem::perms::owner_all);
        std::filesystem::permissions(
            raiz, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                      std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                      std::filesystem::perms::others_exec);

        const std::vector<std::string> argumentos = {
            "cupsd", "-f", "-c", r + "/conf/cupsd.conf", "-s", r + "/conf/cups-files.conf"};
        pid_ = iniciar("/usr/sbin/cupsd", argumentos);
        for (int tentativa = 0; tentativa < 100 && !std::filesystem::exists(socket());
             ++tentativa) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (esperar("/usr/sbin/lpadmin",
                    {"lpadmin", "-h", socket(), "-p", fila_, "-E", "-v", "captura:/"}) != 0) {
            throw std::runtime_error("lpadmin não criou a fila de teste");
        }
        // The scheduler's default destination, for a program that names no printer.
        esperar("/usr/sbin/lpadmin", {"lpadmin", "-h", socket(), "-d", fila_});
    }

    ~CupsPrivado() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }

    CupsPrivado(const CupsPrivado&) = delete;
    CupsPrivado& operator=(const CupsPrivado&) = delete;

    std::string socket() const { return (pasta_.caminho() / "cups.sock").string(); }
    const std::string& fila() const { return fila_; }

    // The jobs the backend finished, in the order they came, waiting up to `espera` for `quantos`
    // of them.
    std::vector<TrabalhoImpresso> trabalhos(
        std::size_t quantos = 1, std::chrono::seconds espera = std::chrono::seconds(20)) {
        const auto limite = std::chrono::steady_clock::now() + espera;
        for (;;) {
            std::vector<std::pair<int, TrabalhoImpresso>> porNumero;
            for (const auto& entrada :
                 std::filesystem::directory_iterator(pasta_.caminho() / "saida")) {
                if (entrada.path().extension() == ".doc") {
                    std::filesystem::path copias = entrada.path();
                    copias.replace_extension(".copias");
                    porNumero.push_back(
                        {std::atoi(entrada.path().stem().string().substr(4).c_str()),
                         {lerArquivo(entrada.path()), std::atoi(lerArquivo(copias).c_str())}});
                }
            }
            std::sort(porNumero.begin(), porNumero.end(),
                      [](const auto& a, const auto& b) { return a.first < b.first; });
            std::vector<TrabalhoImpresso> lista;
            for (auto& numerado : porNumero) {
                lista.push_back(std::move(numerado.second));
            }
            if (lista.size() >= quantos || std::chrono::steady_clock::now() > limite) {
                return lista;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

  private:
    static pid_t iniciar(const char* programa, const std::vector<std::string>& argumentos) {
        std::vector<char*> argv;
        for (const std::string& argumento : argumentos) {
            argv.push_back(const_cast<char*>(argumento.c_str()));
        }
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (::posix_spawn(&pid, programa, nullptr, nullptr, argv.data(), environ) != 0) {
            throw std::runtime_error(std::string("não foi possível iniciar ") + programa);
        }
        return pid;
    }

    static int esperar(const char* programa, const std::vector<std::string>& argumentos) {
        const pid_t pid = iniciar(programa, argumentos);
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    PastaTemporaria pasta_;
    std::string fila_;
    pid_t pid_ = -1;
};

}  // namespace testing_support
