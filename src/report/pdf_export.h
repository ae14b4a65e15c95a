#pragma once

#include <string>

#include "report/prepared_report.h"

namespace report {

struct PdfMetadata {
    std::string title;
    std::string subject;
    std::string keywords;
    std::string author;
    std::string creator;
};

// The pages as a PDF with its fonts embedded.
std::string renderPdf(const PreparedReport& prepared, const PdfMetadata& metadata);

// Writes renderPdf() to the file, which appears complete or not at all. Throws ReportError
// naming the file when it cannot be written.
void exportPdf(const PreparedReport& prepared, const std::string& path,
               const PdfMetadata& metadata);

}  // namespace report
