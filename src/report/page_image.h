#pragma once

#include <cstddef>
#include <string>

#include "report/prepared_report.h"

namespace report {

// One page (counted from 0) as PNG bytes at `dotsPerInch`, for a preview. Throws ReportError
// for a page that does not exist.
std::string renderPageImage(const PreparedReport& prepared, std::size_t pageIndex,
                            double dotsPerInch);

// Writes renderPageImage() to the file. Throws ReportError naming the file.
void writePageImage(const PreparedReport& prepared, std::size_t pageIndex, double dotsPerInch,
                    const std::string& path);

}  // namespace report
