#pragma once

#include <string_view>

#include "run/execucao.h"

namespace operations {

// Rebuilds the missing document of an authorised CT-e: the bill-of-lading query again, the
// document built with the numeric code of the key (its characters 36 to 43) and `lote`,
// signed, validated, brought up to date by a consultation of its key (the protocol), and
// saved as "CTe/XML/" + key + "-cte.xml". A failure anywhere leaves things as they were:
// the consultation that asked goes on without the document, and the run's message is kept.
void RecriandoXML(run::Execucao& execucao, std::string_view lote, std::string_view chave);

}  // namespace operations
