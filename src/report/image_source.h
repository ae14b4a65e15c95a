#pragma once

#include <cairo.h>

#include <memory>
#include <string>
#include <string_view>

namespace report {

// Decodes PNG bytes; `what` names the picture in the error. Throws ReportError when the bytes
// are not a PNG picture.
std::shared_ptr<cairo_surface_t> decodePng(std::string_view bytes, const std::string& what);

// Reads and decodes a PNG file, found whatever the case of its names. Throws ReportError
// naming the file when it is missing or not a PNG picture.
std::shared_ptr<cairo_surface_t> loadPngFile(const std::string& path);

}  // namespace report
