#pragma once

#include <string>

#include "cte/model/conhecimentos.h"

namespace operations {

// A CT-e XML kept in the company's folders, read into the component's list (its path in the
// program's form, separators and case resolved). A file that cannot be read raises a
// runtime_error naming it.
void carregarXMLArmazenado(cte::model::Conhecimentos& lista, const std::string& arquivo);

}  // namespace operations
