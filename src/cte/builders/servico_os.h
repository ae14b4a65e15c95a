#pragma once

#include "cte/builders/contexto_construcao.h"
#include "cte/model/cte.h"

// What a CT-e OS says about the service besides values and modal: the characteristics and
// observation, the service described, the document it refers to and the insurance.
namespace cte::builders {

// xCaracAd and xCaracSer when filled, xObs as stored; no delivery forecast and no taxpayer
// fields (the approximate tax burden adds its own).
void preencherComplementoOS(const db::ResultSet& linha, model::Compl& compl_);

// infServico: the nature of the service and its quantity as stored.
void preencherServicoOS(const db::ResultSet& linha, model::InfServico& servico);

// infDocRef (one item when the bill names an invoice) and the one insurance item.
void preencherDocumentoESeguroOS(const db::ResultSet& linha, model::InfCTeNorm& norm);

}  // namespace cte::builders
