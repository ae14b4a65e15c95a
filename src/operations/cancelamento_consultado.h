#pragma once

#include <string>

#include "operations/consulta_cte.h"
#include "operations/motivo_cancelamento.h"

namespace operations {

// A consultation found the CT-e of `caminhoXML` cancelled at the authority (status 101 of the
// receipt's first protocol for operation 2, of the answer by key for operations 3 and 6; any
// other operation looks at nothing): a registration without reason nor cancellation protocol
// gets them, the reason asked of the user, and the bill gets SITUAC_CTE "C". The cancellation
// protocol and date are the consultation's, else those the document holds. True when the CT-e
// is cancelled and recorded; false otherwise, also when the user gives no reason (the memo then
// says so and nothing is written).
bool GravarCancelamentoConsultado(ContextoConsulta& contexto, ui::JanelaMotivo& janela,
                                  const std::string& caminhoXML);

}  // namespace operations
