#pragma once

#include "cte/builders/colunas_parte.h"
#include "cte/builders/contexto_construcao.h"
#include "cte/model/cte.h"

#include <string>
#include <string_view>

// The emitter and the parties of a model 57 CT-e, with the municipalities where the service
// starts and ends and the collection and delivery points.
namespace cte::builders {

// Replaces the sender's and the recipient's name outside production.
inline constexpr const char* kNomeHomologacao =
    "CT-E EMITIDO EM AMBIENTE DE HOMOLOGACAO – SEM VALOR FISCAL";

// The party's name, or the homologation name outside production.
std::string nomeParaAmbiente(const ContextoConstrucao& contexto, std::string nome);

// The municipality of a party's postal code: abroad (9999999) for the host's foreign mark,
// otherwise the SICEP one; a code SICEP does not know abandons the build with the party's warning.
int municipioOuExterior(ContextoConstrucao& contexto, std::string_view rotulo,
                        const ColunasParte& parte);

// emit; a postal code missing from SICEP abandons the build.
void preencherEmitente(ContextoConstrucao& contexto, model::Emit& emit);

// rem, exped, receb and dest in that order, with ide's start and end of the service and
// compl's origin and destination cities. A party whose municipality is not found abandons
// the build.
void preencherParticipantes(ContextoConstrucao& contexto, model::CTe& cte);

}  // namespace cte::builders
