// The user stamp a registration row gets on the DBF back-end.
#include "records/carimbo_usuario.h"

namespace records {

std::string CarimboUsuario(std::string_view codigoUsuario, platform::TDateTime agora) {
    return platform::formatDateTime("ddmm", agora) + std::string(codigoUsuario.substr(0, 3)) +
           platform::formatDateTime("hhm", agora).substr(0, 4);
}

std::string usuarioDoRegistro(db::Banco tipo, std::string_view codigoUsuario,
                              platform::TDateTime agora) {
    return tipo == db::Banco::Dbf ? CarimboUsuario(codigoUsuario, agora)
                                  : std::string(codigoUsuario);
}

}  // namespace records
