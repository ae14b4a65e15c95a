#pragma once

#include <string>

#include "platform/date_time.h"
#include "records/comprovante_cancelamento.h"
#include "report/prepared_report.h"

namespace dacte {

using records::ComprovanteCancelamento;

// The notice's PDF name: the key followed by "CAN.pdf".
std::string nomeArquivoCancelamento(const std::string& chave);

report::PreparedReport prepararComprovanteCancelamento(const ComprovanteCancelamento& dados);

}  // namespace dacte
