// Decodes PNG pictures for reports, from bytes or from files.
#include "report/image_source.h"

#include <cstring>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "platform/paths.h"
#include "report/report_error.h"

namespace report {
namespace {

struct ByteReader {
    std::string_view bytes;
    std::size_t at = 0;
};

cairo_status_t readBytes(void* closure, unsigned char* data, unsigned int length) {
    auto* reader = static_cast<ByteReader*>(closure);
    if (reader->bytes.size() - reader->at < length) {
        return CAIRO_STATUS_READ_ERROR;
    }
    std::memcpy(data, reader->bytes.data() + reader->at, length);
    reader->at += length;
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::shared_ptr<cairo_surface_t> decodePng(std::string_view bytes, const std::string& what) {
    ByteReader reader{bytes};
    std::shared_ptr<cairo_surface_t> surface(
        cairo_image_surface_create_from_png_stream(&readBytes, &reader), &cairo_surface_destroy);
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        throw ReportError(fmt::format("A imagem {} não é uma imagem PNG válida.", what));
    }
    return surface;
}

std::shared_ptr<cairo_surface_t> loadPngFile(const std::string& path) {
    const std::filesystem::path resolved = platform::resolvePath(path);
    std::ifstream file(resolved, std::ios::binary);
    if (!file) {
        throw ReportError(fmt::format("A imagem {} não foi encontrada.", path));
    }
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return decodePng(bytes.str(), resolved.string());
}

}  // namespace report
