// Encodes the access key as Code 128 C bars for the DACTE.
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
    return 11 * (1 + static_cast<int>(digits / 2) + 1) + 13;
}

}  // namespace

Code128Symbol encodeCode128C(const std::string& digits) {
    const bool allDigits =
        std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (digits.empty() || digits.size() % 2 != 0 || !allDigits) {
        throw ReportError(fmt::format(
            "O código de barras Code 128 C precisa de uma quantidade par de dígitos; recebeu "
            "\"{}\".",
            digits));
    }
    std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> symbol(ZBarcode_Create(),
                                                                    &ZBarcode_Delete);
    symbol->symbology = BARCODE_CODE128;
    symbol->show_hrt = 0;
    const int status = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char*>(digits.data()),
        static_cast<int>(digits.size()), 0);
    if (status >= ZINT_ERROR) {
        throw ReportError(fmt::format("Não foi possível gerar o código de barras de \"{}\": {}.",
                                      digits, symbol->errtxt));
    }
    // The encoder picks the shortest subsets; only subset C gives this width for pure digits.
    if (symbol->width != subsetCWidth(digits.size())) {
        throw ReportError(fmt::format(
            "O código de barras de \"{}\" não saiu no subconjunto C do Code 128.", digits));
    }
    Code128Symbol result;
    result.widthInModules = symbol->width;
    const double scale = symbol->vector->width / static_cast<double>(symbol->width);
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
