// Decodes the pictures of reports (PNG, BMP, JPEG), from bytes or from files.
#include "report/image_source.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "platform/paths.h"
#include "report/report_error.h"

namespace report {
namespace {

constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";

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

std::shared_ptr<cairo_surface_t> decodePng(std::string_view bytes) {
    ByteReader reader{bytes};
    std::shared_ptr<cairo_surface_t> surface(
        cairo_image_surface_create_from_png_stream(&readBytes, &reader), &cairo_surface_destroy);
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        return nullptr;
    }
    return surface;
}

// BMP and JPEG through gdk-pixbuf, copied into a cairo surface (premultiplied ARGB).
std::shared_ptr<cairo_surface_t> decodeWithPixbuf(std::string_view bytes) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    const bool written =
        gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(),
                                nullptr) != 0;
    const bool closed = gdk_pixbuf_loader_close(loader, nullptr) != 0;
    GdkPixbuf* pixbuf = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    std::shared_ptr<cairo_surface_t> surface;
    if (pixbuf != nullptr && gdk_pixbuf_get_bits_per_sample(pixbuf) == 8) {
        const int width = gdk_pixbuf_get_width(pixbuf);
        const int height = gdk_pixbuf_get_height(pixbuf);
        const int channels = gdk_pixbuf_get_n_channels(pixbuf);
        const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf) != 0;
        const int sourceStride = gdk_pixbuf_get_rowstride(pixbuf);
        const guchar* source = gdk_pixbuf_read_pixels(pixbuf);
        surface.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height),
                      &cairo_surface_destroy);
        cairo_surface_flush(surface.get());
        unsigned char* target = cairo_image_surface_get_data(surface.get());
        const int targetStride = cairo_image_surface_get_stride(surface.get());
        for (int y = 0; y < height; ++y) {
            const guchar* in = source + y * sourceStride;
            auto* out = reinterpret_cast<uint32_t*>(target + y * targetStride);
            for (int x = 0; x < width; ++x, in += channels) {
                const uint32_t a = alpha ? in[3] : 255;
                const auto premultiplied = [a](uint32_t c) { return (c * a + 127) / 255; };
                out[x] = (a << 24) | (premultiplied(in[0]) << 16) | (premultiplied(in[1]) << 8) |
                         premultiplied(in[2]);
            }
        }
        cairo_surface_mark_dirty(surface.get());
    }
    g_object_unref(loader);
    return surface;
}

}  // namespace

bool isSupportedImage(std::string_view bytes) {
    return bytes.starts_with(kPngSignature) || bytes.starts_with("BM") ||
           bytes.starts_with("\xFF\xD8\xFF");
}

std::shared_ptr<cairo_surface_t> decodeImage(std::string_view bytes, const std::string& what) {
    std::shared_ptr<cairo_surface_t> surface;
    if (bytes.starts_with(kPngSignature)) {
        surface = decodePng(bytes);
    } else if (isSupportedImage(bytes)) {
        surface = decodeWithPixbuf(bytes);
    }
    if (!surface) {
        throw ReportError(
            fmt::format("A imagem {} não é uma imagem PNG, BMP ou JPEG válida.", what));
    }
    return surface;
}

std::shared_ptr<cairo_surface_t> loadImageFile(const std::string& path) {
    const std::filesystem::path resolved = platform::resolvePath(path);
    std::ifstream file(resolved, std::ios::binary);
    if (!file) {
        throw ReportError(fmt::format("A imagem {} não foi encontrada.", path));
    }
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return decodeImage(bytes.str(), resolved.string());
}

}  // namespace report
