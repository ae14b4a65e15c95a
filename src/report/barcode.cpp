// Encodes the access key as Code 128 bars for the DACTE.
#include "report/barcode.h"

#include <zint.h>

#include <algorithm>
#include <memory>

#include <fmt/format.h>

#include "report/report_error.h"

namespace report {
namespace {

// Start C, one symbol per digit pair, the check symbol and the 13-module stop.
int subsetCWidth(std::size_t digits) {
    // The 44 digits of an access key give 11 * (1 + 22 + 1) + 13 = 277 modules. An odd count would
    // lose its last digit to the integer division, so the caller rejects it first.
    return 11 * (1 + static_cast<int>(digits / 2) + 1) + 13;
}

}  // namespace

Code128Symbol encodeCode128(const std::string& value) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const auto capital = [](char c) { return c >= 'A' && c <= 'Z'; };
    const bool allDigits = std::all_of(value.begin(), value.end(), digit);
    const bool keyCharacters =
        std::all_of(value.begin(), value.end(), [&](char c) { return digit(c) || capital(c); });
    // all_of is true for an empty string, so emptiness needs its own test. An odd length is
    // refused only for pure digits; a value with a letter in it cannot be subset C throughout
    // anyway.
    if (value.empty() || !keyCharacters || (allDigits && value.size() % 2 != 0)) {
        throw ReportError(fmt::format(
            "O código de barras Code 128 precisa de uma quantidade par de dígitos ou de dígitos e "
            "letras maiúsculas; recebeu \"{}\".",
            value));
    }
    std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> symbol(ZBarcode_Create(),
                                                                    &ZBarcode_Delete);
    symbol->symbology = BARCODE_CODE128;
    symbol->show_hrt = 0;
    const int status = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char*>(value.data()),
        static_cast<int>(value.size()), 0);
    // Codes below ZINT_ERROR are warnings, and the symbol is still usable.
    if (status >= ZINT_ERROR) {
        throw ReportError(fmt::format("Não foi possível gerar o código de barras de \"{}\": {}.",
                                      value, symbol->errtxt));
    }
    // The encoder picks the shortest subsets; only subset C gives this width for pure digits.
    if (allDigits && symbol->width != subsetCWidth(value.size())) {
        throw ReportError(fmt::format(
            "O código de barras de \"{}\" não saiu no subconjunto C do Code 128.", value));
    }
    Code128Symbol result;
    result.widthInModules = symbol->width;
    // The vector is in drawing units; this is how many of them make one module, e.g. 554 / 277 =
    // 2.
    const double scale = symbol->vector->width / static_cast<double>(symbol->width);
    // Starts at the far right so that any bar lowers it; subtracting the smallest x puts the first
    // bar at 0.
    double left = symbol->vector->width;
    for (const zint_vector_rect* rect = symbol->vector->rectangles; rect != nullptr;
         rect = rect->next) {
        left = std::min(left, static_cast<double>(rect->x));
    }
    for (const zint_vector_rect* rect = symbol->vector->rectangles; rect != nullptr;
         rect = rect->next) {
        result.bars.push_back({(rect->x - left) / scale, rect->width / scale});
    }
    return result;
}

}  // namespace report
