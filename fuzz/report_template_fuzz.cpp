// The report template parser: any text either parses or fails with ReportError.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "report/report_error.h"
#include "report/template_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view texto(reinterpret_cast<const char*>(data), size);
    try {
        report::parseTemplate(texto, "fuzz.fr3");
    } catch (const report::ReportError&) {
    }
    return 0;
}
