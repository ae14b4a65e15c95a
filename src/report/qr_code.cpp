// Encodes the DACTE's QR code with libzint.
#include "report/qr_code.h"

#include <zint.h>

#include <algorithm>
#include <memory>

#include <fmt/format.h>

#include "report/report_error.h"

namespace report {
namespace {

// libzint's option_1 counts the correction levels from 1: L, M, Q, H.
constexpr int kErrorCorrectionM = 2;

}  // namespace

QrSymbol encodeQrCode(const std::string& text) {
    if (text.empty()) {
        throw ReportError("O QR Code não pode ser gerado de um texto vazio.");
    }
    std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> symbol(ZBarcode_Create(),
                                                                    &ZBarcode_Delete);
    symbol->symbology = BARCODE_QRCODE;
    symbol->option_1 = kErrorCorrectionM;
    symbol->input_mode = DATA_MODE;  // the bytes as given: the text is UTF-8 already
    const int status = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char*>(text.data()),
        static_cast<int>(text.size()), 0);
    // Values below ZINT_ERROR are warnings, and the symbol stands.
    if (status >= ZINT_ERROR) {
        throw ReportError(
            fmt::format("Não foi possível gerar o QR Code de \"{}\": {}.", text, symbol->errtxt));
    }
    QrSymbol result;
    result.size = symbol->width;
    // Vector units per module, e.g. 66 / 33 = 2. Dividing by it turns drawing coordinates into
    // modules; no left offset is taken off as in encodeCode128, so positions count from the
    // drawing's own edge.
    const double scale = symbol->vector->width / static_cast<double>(symbol->width);
    for (const zint_vector_rect* rect = symbol->vector->rectangles; rect != nullptr;
         rect = rect->next) {
        // One rectangle may cover a run of modules, so sizes above 1 are normal.
        result.dark.push_back(
            {rect->x / scale, rect->y / scale, rect->width / scale, rect->height / scale});
    }
    return result;
}

}  // namespace report
