#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "db/backend.h"
#include "db/banco.h"

// The bills of lading the search (F8) of the number boxes offers, newest first.
namespace records {

enum class FiltroPesquisa {
    NaoTransmitidos,  // without a registration row (the protocol consultation)
    Transmitidos,     // with one (regeneration, lot reprint)
    ParaEnvioEmLote,  // DBF: not transmitted, of the company's series; Firebird: not authorised
};

// "number-series" of each bill the filter keeps, not voided. `seriePadrao` is the company's
// series the lot send's DBF list keeps to. Database failures are thrown as db::Error.
std::vector<std::string> conhecimentosPesquisados(db::Backend& banco, db::Banco tipo,
                                                  FiltroPesquisa filtro,
                                                  std::string_view seriePadrao = {});

}  // namespace records
