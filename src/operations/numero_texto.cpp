// Reads the number a box or a text column holds.
#include "operations/numero_texto.h"

#include <charconv>

#include "operations/texto_campo.h"

namespace operations {

int numeroDoTexto(std::string_view texto) {
    const std::string limpo = trim(texto);
    int valor = 0;
    std::from_chars(limpo.data(), limpo.data() + limpo.size(), valor);
    return valor;
}

}  // namespace operations
