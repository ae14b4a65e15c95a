#pragma once

#include <string>
#include <string_view>

#include "db/banco.h"
#include "platform/date_time.h"

namespace records {

// The user stamp of a registration on the DBF back-end: "ddmm" of `agora`, the first three
// characters of the user code, then the time as hour (two digits) and minute (no leading
// zero), cut to four characters. 5 March, "ABCD", 14:07 gives "0503ABC147".
std::string CarimboUsuario(std::string_view codigoUsuario, platform::TDateTime agora);

// USUARIO of a registration row: the stamp above on DBF, the user code on Firebird.
std::string usuarioDoRegistro(db::Banco tipo, std::string_view codigoUsuario,
                              platform::TDateTime agora);

}  // namespace records
