/*
 * Builds a stamp from day and month, up to three user code characters and the time.
 */
#include "operations/carimbo_usuario.h"

namespace operations {

std::string CarimboUsuario(std::string_view codigoUsuario, platform::TDateTime agora) {
    return platform::formatDateTime("ddmm", agora) + std::string(codigoUsuario.substr(0, 3)) +
           platform::formatDateTime("hhm", agora).substr(0, 4);
}

}  // namespace operations
