#pragma once

#include <functional>
#include <string>

namespace cte::xml {

// The 8-digit numeric code stored with a bill of lading: 8 distinct digits drawn from 0 to 8
// (never 9), possibly starting with 0, from a freshly seeded generator.
std::string GeraNumeroAleatorio();

// Draws an integer in [0, 99999998].
using SorteioCodigo = std::function<int()>;
int sortearCodigo();

// The cCT that goes into an access key: below -2 raises DFeException ("Código Numérico
// inválido, Chave não Gerada"); -1 and 0 ask for a code drawn until it is not zero; -2 asks
// for a key with code 0; any other value is kept.
int ResolverCodigoNumerico(int cCT, const SorteioCodigo& sortear = sortearCodigo);

}  // namespace cte::xml
