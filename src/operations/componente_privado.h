#pragma once

#include <memory>

#include "cte/sefaz/componente_cte.h"
#include "run/execucao.h"

namespace operations {

// A CT-e component of its own for an operation that leaves the run's one alone: the company
// certificate, the emitter's state, normal emission, the installation's 3.00 schemas and
// trusted authorities, the company's proxy, and the TLS choice and document version of the
// run's component. Environment and folders are the caller's.
std::unique_ptr<cte::sefaz::ComponenteCTe> ComponentePrivado(const run::Execucao& execucao);

}  // namespace operations
