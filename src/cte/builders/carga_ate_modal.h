#pragma once

#include "cte/builders/contexto_construcao.h"
#include "cte/model/cte.h"

// The part of a normal CT-e after the taxes, in build order: cargo, documents, previous
// documents, insurance, invoice, the reference of a complement, and the road modal.
namespace cte::builders {

void preencherCargaAteModal(ContextoConstrucao& contexto, model::CTe& cte);

// infCteComp: the key of the complemented CT-e (CTE_REF) when the bill is a complement
// (SITUACAO "T" or CTE_REF filled).
void preencherReferenciaComplemento(const db::ResultSet& linha, model::InfCteComp& complemento);

}  // namespace cte::builders
