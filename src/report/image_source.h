#pragma once

#include <cairo.h>

#include <memory>
#include <string>
#include <string_view>

namespace report {

// PNG, BMP or JPEG, told by their first bytes.
bool isSupportedImage(std::string_view bytes);

// Decodes PNG, BMP or JPEG bytes; `what` names the picture in the error. Throws ReportError
// when the bytes are none of them, or broken.
std::shared_ptr<cairo_surface_t> decodeImage(std::string_view bytes, const std::string& what);

// Reads and decodes a picture file, found whatever the case of its names. Throws ReportError
// naming the file when it is missing or not a picture it can read.
std::shared_ptr<cairo_surface_t> loadImageFile(const std::string& path);

}  // namespace report
