#pragma once

#include <string>
#include <string_view>

namespace report {

// Writes the bytes beside the file and renames them over it, so a reader never sees half a
// file and a failure leaves the old one. Throws ReportError naming the file.
void writeFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace report
