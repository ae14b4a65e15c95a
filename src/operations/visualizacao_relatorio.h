#pragma once

#include <string>

#include "report/prepared_report.h"
#include "run/execucao.h"

namespace operations {

// The preview of one of the program's own reports, in the same place the DACTE's goes: where
// there is no window, a PDF in the company's "CTe/Visualizar/" folder, its path told to the user.
void visualizarRelatorio(run::Execucao& execucao, const report::PreparedReport& relatorio,
                         const std::string& titulo);

}  // namespace operations
