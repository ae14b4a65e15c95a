// Separates the host's positional parameters from our own "--" options.
#include "app/linha_comando.h"

#include <string_view>

namespace app {

LinhaComando lerLinhaComando(int argc, const char* const* argv) {
    constexpr std::string_view kRespostas = "--respostas=";
    LinhaComando linha;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argumento = argv[i];
        if (argumento == "--console") {
            linha.console = true;
        } else if (argumento.substr(0, kRespostas.size()) == kRespostas) {
            linha.respostas = std::string(argumento.substr(kRespostas.size()));
        } else {
            linha.parametros.emplace_back(argumento);
        }
    }
    return linha;
}

}  // namespace app
