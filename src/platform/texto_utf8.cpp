// Cuts UTF-8 text by characters, not bytes, as the windows' boxes and the tables count them.
#include "platform/texto_utf8.h"

namespace platform {

std::string primeirosCaracteres(std::string_view texto, std::size_t limite) {
    std::size_t posicao = 0;
    for (std::size_t caracteres = 0; posicao < texto.size() && caracteres < limite; ++caracteres) {
        ++posicao;
        while (posicao < texto.size() &&
               (static_cast<unsigned char>(texto[posicao]) & 0xC0) == 0x80) {
            ++posicao;
        }
    }
    return std::string(texto.substr(0, posicao));
}

}  // namespace platform
