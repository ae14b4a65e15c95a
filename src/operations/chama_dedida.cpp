// Starts the installation's mailer (DEDida) unless it already runs for this user.
#include "operations/chama_dedida.h"

#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/paths.h"
#include "platform/process.h"

namespace operations {

bool chamaDEDIDA(std::string_view pastaRaiz, ui::MessageWindow& mensagens) {
    if (platform::isProgramRunning(kProgramaEmail)) {
        return false;
    }
    std::string caminho(pastaRaiz);
    if (!caminho.empty() && caminho.back() != '/' && caminho.back() != '\\') {
        caminho += '/';
    }
    caminho += kProgramaEmail;
    try {
        // Always a path, never a bare name: PATH must not choose the program.
        platform::startProgram(std::filesystem::absolute(platform::resolvePath(caminho)).string(),
                               {}, false);
    } catch (const std::runtime_error& falha) {
        mensagens.erro(falha.what());
        return false;
    }
    return true;
}

}  // namespace operations
