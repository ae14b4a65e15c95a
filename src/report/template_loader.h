#pragma once

#include <string>
#include <string_view>

#include "report/report_template.h"

namespace report {

// Loads the template a print names (the renderer's `FastFile`): a value whose last four
// characters are not ".fr3" (any case) is the template text itself; otherwise it is a file
// path, found whatever the case of its names. The templates keep the host's ".fr3" names but
// hold our XML. `documentName` ("DACTE", "EVENTO", "INUTILIZAÇÃO") goes into the messages.
// Throws ReportError: "Caminho do arquivo de impressão do DACTE não assinalado." for a blank
// value, "Caminho do arquivo de impressão do DACTE "<path>" inválido." for a missing file or a
// file of another kind (with the reason after it), and a message naming the file for a
// FastReport template or a fault inside one of ours.
Template loadTemplate(std::string_view fastFile, std::string_view documentName);

}  // namespace report
