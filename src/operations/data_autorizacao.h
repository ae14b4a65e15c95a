#pragma once

#include <functional>
#include <string_view>

#include "db/backend.h"
#include "platform/date_time.h"

namespace operations {

// The part of a receipt query's answer that dates an authorisation.
struct RespostaRecibo {
    int codigoStatus = 0;              // cStat
    platform::TDateTime dataHora = 0;  // the protocol's receipt date-time
};

// Queries the receipt through `consultarRecibo` (the component's receipt query); when the
// answer's status is 104, rewrites DATA_AUTO and HORA_AUTO of the bill's SICTEREG row from
// the protocol's receipt date-time. Failures of the query and of the database are thrown.
void pegaDataCTE(db::Backend& banco, std::string_view numero, std::string_view serie,
                 std::string_view recibo,
                 const std::function<RespostaRecibo(std::string_view recibo)>& consultarRecibo);

}  // namespace operations
