#pragma once

#include <string>
#include <string_view>

namespace platform {

// Single-byte code pages found in the host's files (INI, DBF, logs).
enum class CodePage { Windows1252, Oem850, Oem437 };

// Decodes single-byte text to UTF-8.
std::string toUtf8(std::string_view bytes, CodePage page);

// Encodes UTF-8 to the code page; characters the page lacks become `substitute`.
std::string fromUtf8(std::string_view utf8, CodePage page, char substitute = '?');

bool isValidUtf8(std::string_view text);

}  // namespace platform
