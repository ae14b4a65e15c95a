// Starts the desktop's browser through the XDG opener, without a shell.
#include "ui/qt/navegador_desktop.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <thread>

extern char** environ;

namespace ui::qt {

bool abrirComXdgOpen(const std::string& endereco) {
    std::string programa = "xdg-open";
    std::string argumento = endereco;
    char* argv[] = {programa.data(), argumento.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
        return false;
    }
    // The opener returns once the browser is started; reap it without holding the window.
    std::thread([pid] {
        int estado = 0;
        waitpid(pid, &estado, 0);
    }).detach();
    return true;
}

}  // namespace ui::qt
