#pragma once

#include <string>

#include "report/prepared_report.h"

namespace report {

// Sends the pages to the CUPS printer of that name (blank: the default printer) as one job of
// `copies` copies. Throws ReportError naming the printer when it does not exist or the job is
// refused.
void printReport(const PreparedReport& prepared, const std::string& printerName, int copies,
                 const std::string& jobTitle);

}  // namespace report
