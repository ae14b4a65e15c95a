// The report engine's atomic file writes, failing as report errors.
#include "report/atomic_file.h"

#include <stdexcept>

#include "platform/atomic_file.h"
#include "report/report_error.h"

namespace report {

void writeFileAtomically(const std::string& path, std::string_view bytes) {
    try {
        platform::writeFileAtomically(path, bytes);
    } catch (const std::runtime_error& error) {
        throw ReportError(error.what());
    }
}

}  // namespace report
