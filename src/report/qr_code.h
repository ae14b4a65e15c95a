#pragma once

#include <string>
#include <vector>

namespace report {

struct Module {
    double x = 0, y = 0, width = 0, height = 0;  // in modules from the top-left corner
};

// The dark modules of a QR code (error correction M, the text's UTF-8 bytes in byte mode),
// quiet zone excluded.
struct QrSymbol {
    std::vector<Module> dark;
    int size = 0;  // modules per side
};

// Throws ReportError for an empty text or one too long for a QR code.
QrSymbol encodeQrCode(const std::string& text);

}  // namespace report
