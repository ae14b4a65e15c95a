#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "db/backend.h"
#include "db/banco.h"
#include "platform/texto_campo.h"
#include "platform/zeros_esquerda.h"

// How the records of one bill are found on each back-end. Values always travel as bound
// parameters.
namespace records {

// A bound text typed wide enough for any value: Firebird otherwise types the parameter after
// the CHAR column it meets and refuses a longer value instead of finding nothing.
inline constexpr const char* kTextoLivre = "CAST(? AS VARCHAR(60))";

// " WHERE CODIGO_CRT = ? AND SERIE_CRT = ?" for the bill's SICRTC row.
std::string ondeConhecimento();
// The parameters of ondeConhecimento(): number zero-filled to 6; series zero-filled to 3 on
// DBF, as given on Firebird.
std::vector<db::Value> chaveConhecimento(db::Banco tipo, std::string_view numero,
                                         std::string_view serie);

// " WHERE CODIGO_CTE = ? AND SERIE_CTE = ?" for the bill's SICTEREG row, with its parameters
// (number zero-filled to 9, series to 3).
std::string ondeRegistro();
std::vector<db::Value> chaveRegistro(std::string_view numero, std::string_view serie);

// `valores` followed by the parameters of a key.
std::vector<db::Value> comChave(std::vector<db::Value> valores, std::vector<db::Value> chave);

using platform::trim;
using platform::ZerosEsquerda;

}  // namespace records
