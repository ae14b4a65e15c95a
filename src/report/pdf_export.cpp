// Renders a prepared report as a PDF with embedded fonts, written whole or not at all.
#include "report/pdf_export.h"

#include <cairo-pdf.h>

#include <memory>

#include "report/atomic_file.h"
#include "report/page_painter.h"
#include "report/report_error.h"

namespace report {
namespace {

constexpr double kPointsPerMillimetre = 72.0 / 25.4;

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

void setMetadata(cairo_surface_t* surface, cairo_pdf_metadata_t field, const std::string& text) {
    if (!text.empty()) {
        cairo_pdf_surface_set_metadata(surface, field, text.c_str());
    }
}

}  // namespace

std::string renderPdf(const PreparedReport& prepared, const PdfMetadata& metadata) {
    std::string bytes;
    {
        const double firstWidth = prepared.pages.empty() ? 210 : prepared.pages.front().width;
        const double firstHeight = prepared.pages.empty() ? 297 : prepared.pages.front().height;
        std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
            cairo_pdf_surface_create_for_stream(&appendBytes, &bytes,
                                                firstWidth * kPointsPerMillimetre,
                                                firstHeight * kPointsPerMillimetre),
            &cairo_surface_destroy);
        setMetadata(surface.get(), CAIRO_PDF_METADATA_TITLE, metadata.title);
        setMetadata(surface.get(), CAIRO_PDF_METADATA_SUBJECT, metadata.subject);
        setMetadata(surface.get(), CAIRO_PDF_METADATA_KEYWORDS, metadata.keywords);
        setMetadata(surface.get(), CAIRO_PDF_METADATA_AUTHOR, metadata.author);
        setMetadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, metadata.creator);
        std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cairo(cairo_create(surface.get()),
                                                                 &cairo_destroy);
        cairo_scale(cairo.get(), kPointsPerMillimetre, kPointsPerMillimetre);
        for (const PreparedPage& page : prepared.pages) {
            cairo_pdf_surface_set_size(surface.get(), page.width * kPointsPerMillimetre,
                                       page.height * kPointsPerMillimetre);
            paintPage(cairo.get(), page);
            cairo_show_page(cairo.get());
        }
        cairo.reset();
        cairo_surface_finish(surface.get());
        if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
            throw ReportError(std::string("Não foi possível gerar o PDF: ") +
                              cairo_status_to_string(cairo_surface_status(surface.get())) + ".");
        }
    }
    return bytes;
}

void exportPdf(const PreparedReport& prepared, const std::string& path,
               const PdfMetadata& metadata) {
    writeFileAtomically(path, renderPdf(prepared, metadata));
}

}  // namespace report
