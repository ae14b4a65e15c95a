#pragma once

#include <string>

#include "cte/model/conhecimentos.h"
#include "run/execucao.h"

namespace operations {

// Signs the written document (XMLOriginal) with the run's certificate and checks it against
// the schemas; failures raise with the component's message.
void assinarEValidar(run::Execucao& execucao, cte::model::Conhecimento& documento);

// Saves the signed document as key + "-cte.xml" in the company's `pasta` ("CTe/XML/" ...) and
// returns the file's path.
std::string salvarAssinado(run::Execucao& execucao, const cte::model::Conhecimento& documento,
                           const std::string& pasta);

}  // namespace operations
