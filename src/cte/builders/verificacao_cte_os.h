#pragma once

#include <string>
#include <vector>

#include "cte/builders/carga_dados_empresa.h"
#include "cte/builders/dados_empresa.h"
#include "db/backend.h"

namespace cte::builders {

// Where a CT-e OS (model 67) runs: the states of its origin and destination postal codes.
struct PercursoCTeOS {
    std::string UFOrigem;  // empty when the postal code is not in SICEP
    std::string UFDestino;
    bool Interestadual = false;
};

struct VerificacaoCTeOS {
    PercursoCTeOS percurso;
    // The messages of the failing checks, in order; none of them stops the run.
    std::vector<std::string> avisos;
};

// The CT-e OS checks on the bill's row (CEP_ORIG, CEP_DEST, TAF_TRA, NREST_TRA) and the
// company's TAF and state registration.
VerificacaoCTeOS verificaCTeOS(db::Backend& banco, const DadosEmpresa& empresa,
                               const db::ResultSet& conhecimento, const RegistroTempo& tempo);

}  // namespace cte::builders
