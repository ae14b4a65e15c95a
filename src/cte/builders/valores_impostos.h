#pragma once

#include "cte/builders/contexto_construcao.h"
#include "cte/model/cte.h"

#include <string>

// Value of the service (vPrest) and taxes (imp) of a CT-e, from the bill-of-lading row.
namespace cte::builders {

// The whole step for model 57: vPrest with its components, then the taxes below in order.
// An empty CST_ICMS abandons the build after vPrest.
void preencherValoresEImpostos(ContextoConstrucao& contexto, model::CTe& cte);

// vTPrest, vRec and the components of model 57.
void preencherValorPrestacao(const db::ResultSet& linha, model::VPrest& vPrest);

// The ICMS group chosen by CST_ICMS, then the Simples Nacional override of the emitter's tax
// regime. Empty CST_ICMS abandons the build; one that is not a number is an error.
// A CST without a group of the model stops the build with a message naming it, unless the
// emitter is in the Simples Nacional.
void preencherICMS(ContextoConstrucao& contexto, model::ICMS& icms);

// The same for a CT-e OS, whose layout has no ICMS60.
void preencherICMSOS(ContextoConstrucao& contexto, model::ICMS& icms);

// The final-consumer interstate sharing, as stored (four decimals), when CONS_FIN is "S".
void preencherPartilhaConsumidorFinal(const db::ResultSet& linha, model::ICMSUFFim& partilha);

// The text for the tax authority about the interstate rate difference; empty when the sharing
// has no base.
std::string textoDiferencialAliquota(const db::ResultSet& linha, const model::ICMSUFFim& partilha);

// vTotTrib from the IBPT rate and the "Lei da Transparencia" taxpayer field when it is not zero.
void preencherTributosAproximados(const ContextoConstrucao& contexto, model::CTe& cte);

}  // namespace cte::builders
