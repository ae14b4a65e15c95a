#pragma once

#include "db/backend.h"

#include <optional>
#include <string>
#include <string_view>

namespace cte::builders {

// The municipality of a postal code, as SICEP has it.
struct Municipio {
    int codigo = 0;  // IBGE
    std::string nome;
    std::string uf;
};

// Code of the municipality "abroad".
inline constexpr int kCodigoMunicipioExterior = 9999999;

// Postal codes starting "99999" are the host's mark for an address abroad.
bool cepDoExterior(std::string_view cep);

// The SICEP row of the postal code's first five characters, or nothing. A COMUNICIPI that is
// not a number throws.
std::optional<Municipio> municipioDoCep(db::Backend& banco, std::string_view cep);

}  // namespace cte::builders
