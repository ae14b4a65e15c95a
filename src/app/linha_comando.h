#pragma once

#include <string>
#include <vector>

namespace app {

// The host's six positional parameters and our own options, which start with "--".
struct LinhaComando {
    std::vector<std::string> parametros;
    bool console = false;
    std::string respostas;  // --respostas=S,N,...
};

// Only the options this program knows are taken out; anything else stays positional.
LinhaComando lerLinhaComando(int argc, const char* const* argv);

}  // namespace app
