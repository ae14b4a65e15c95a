#pragma once

#include "cte/builders/contexto_construcao.h"
#include "cte/model/compl.h"

// compl of a model 57 CT-e: delivery forecast, observation text and taxpayer fields.
namespace cte::builders {

inline constexpr const char* kSimplesNacionalDocumento =
    "Documento emitido por ME ou EPP optante pelo Simples Nacional";
inline constexpr const char* kSimplesNacionalCredito = "Nao gera direito a crédito fiscal de ICMS";

void preencherComplemento(ContextoConstrucao& contexto, model::Compl& compl_);

void preencherPrevisaoEntrega(const db::ResultSet& linha, model::Entrega& entrega);

// OBS1, OBS2, OBS, (Firebird) the driver line, the collection place and the Simples Nacional
// text, in that order.
std::string observacao(const ContextoConstrucao& contexto);

// Collection point: CODCLI_COL given, not "0" and not the sender.
bool temLocalColeta(const db::ResultSet& linha);

void preencherCamposContribuinte(ContextoConstrucao& contexto,
                                 model::Collection<model::ObsContCollectionItem>& campos);

}  // namespace cte::builders
