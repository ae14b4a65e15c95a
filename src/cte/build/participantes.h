#pragma once

#include "cte/build/contexto_construcao.h"
#include "cte/model/cte.h"

// The emitter and the parties of a model 57 CT-e, with the municipalities where the service
// starts and ends and the collection and delivery points.
namespace cte::build {

// Replaces the sender's and the recipient's name outside production.
inline constexpr const char* kNomeHomologacao =
    "CT-E EMITIDO EM AMBIENTE DE HOMOLOGACAO – SEM VALOR FISCAL";

// emit; a postal code missing from SICEP abandons the build.
void preencherEmitente(ContextoConstrucao& contexto, model::Emit& emit);

// rem, exped, receb and dest in that order, with ide's start and end of the service and
// compl's origin and destination cities. A party whose municipality is not found abandons
// the build.
void preencherParticipantes(ContextoConstrucao& contexto, model::CTe& cte);

}  // namespace cte::build
