#pragma once

#include "cte/builders/contexto_construcao.h"
#include "cte/model/cte.h"

#include <string>

// The invoice and its instalments (cobr) of a model 57 CT-e, and their text in the
// observations when the configuration asks for it (OBS_CPG "S").
namespace cte::builders {

void preencherCobranca(ContextoConstrucao& contexto, model::CTe& cte);

// The due dates and values of the bill's NFFAT row: CR "Vencimentos/Valores: " and the pieces
// of each pair the row has. Empty when there is no number or series, no row, or any error.
std::string textoParcelasNota(db::Backend& banco, const std::string& numero,
                              const std::string& serie);

}  // namespace cte::builders
