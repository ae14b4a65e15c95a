#pragma once

#include <string_view>

#include "records/consultas_conhecimento.h"

namespace operations {

enum class DecisaoEnvio {
    Transmitir,
    Consultar,               // the last answer authorised the CT-e: consult by receipt instead
    RenovarHoraETransmitir,  // 212: the emission time was refused, a new one is taken first
};

// What the bill's last answer, as SICRTC keeps it (CTE_CD_RET, CTE_RECIBO), decides. On DBF
// an answer counts only with both fields filled, and 100 to 103 or 206 authorise; on Firebird
// 100 to 104 or 206. A code that is not a number decides nothing.
DecisaoEnvio decisaoEnvio(db::Banco tipo, std::string_view codigoRetorno, std::string_view recibo);

}  // namespace operations
