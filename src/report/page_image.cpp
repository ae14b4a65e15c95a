// Renders one report page as a PNG image for previews.
#include "report/page_image.h"

#include <cmath>
#include <memory>

#include <fmt/format.h>

#include "report/atomic_file.h"
#include "report/page_painter.h"
#include "report/report_error.h"

namespace report {
namespace {

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::string renderPageImage(const PreparedReport& prepared, std::size_t pageIndex,
                            double dotsPerInch) {
    if (pageIndex >= prepared.pages.size()) {
        throw ReportError(fmt::format("O relatório não tem a página {}; tem {}.", pageIndex + 1,
                                      prepared.pages.size()));
    }
    if (!(dotsPerInch > 0 && dotsPerInch <= 1200)) {
        throw ReportError(fmt::format("Resolução de imagem inválida: {} dpi.", dotsPerInch));
    }
    const PreparedPage& page = prepared.pages[pageIndex];
    const double pixelsPerMillimetre = dotsPerInch / 25.4;
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(
            CAIRO_FORMAT_RGB24, static_cast<int>(std::lround(page.width * pixelsPerMillimetre)),
            static_cast<int>(std::lround(page.height * pixelsPerMillimetre))),
        &cairo_surface_destroy);
    {
        std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cairo(cairo_create(surface.get()),
                                                                 &cairo_destroy);
        cairo_scale(cairo.get(), pixelsPerMillimetre, pixelsPerMillimetre);
        paintPage(cairo.get(), page);
    }
    std::string bytes;
    if (cairo_surface_write_to_png_stream(surface.get(), &appendBytes, &bytes) !=
        CAIRO_STATUS_SUCCESS) {
        throw ReportError(
            fmt::format("Não foi possível gerar a imagem da página {}.", pageIndex + 1));
    }
    return bytes;
}

void writePageImage(const PreparedReport& prepared, std::size_t pageIndex, double dotsPerInch,
                    const std::string& path) {
    writeFileAtomically(path, renderPageImage(prepared, pageIndex, dotsPerInch));
}

}  // namespace report
