#pragma once

#include <string>

#include "report/prepared_report.h"
#include "platform/date_time.h"

namespace dacte {

// The error report: the text of the message memo under "Erro CTe" and the date.
report::PreparedReport prepararRelatorioErro(const std::string& texto, platform::TDateTime agora);

}  // namespace dacte
