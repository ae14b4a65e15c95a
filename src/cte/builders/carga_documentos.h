#pragma once

#include "cte/builders/contexto_construcao.h"
#include "cte/model/cte.h"

#include <string_view>

// The cargo, the documents carried, the previous documents and the insurance of a model 57
// CT-e, from the bill-of-lading row and its invoices.
namespace cte::builders {

// infCarga: value, main product and the quantities by the freight-rate type. A complementary
// CT-e (SITUACAO "T") carries no cargo on DBF.
void preencherCarga(const ContextoConstrucao& contexto, model::InfCarga& carga);

// infDoc from the bill's invoices (models 01, 04, 55 and 99). No invoice at all, or an NF-e key
// that is not 44 characters, abandons the build; a missing CFOP only reports.
void preencherDocumentos(ContextoConstrucao& contexto, model::InfDoc& documentos);

// Whether an NF-e key as stored can be sent: 44 characters, none of them blank.
bool chaveNFeValida(std::string_view chave);

// docAnt for subcontracting, redispatch and intermediate services. An issuer without a state
// registration abandons the build.
void preencherDocumentosAnteriores(ContextoConstrucao& contexto, model::DocAnt& anteriores);

// One insurance item unless RESP_SEG is "9" or empty.
void preencherSeguro(const db::ResultSet& linha, model::Collection<model::SegCollectionItem>& seg);

}  // namespace cte::builders
