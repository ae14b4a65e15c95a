#pragma once

#include <string>
#include <string_view>

namespace platform {

// Single-byte code pages found in the host's files (INI, DBF, logs).
enum class CodePage { Windows1252, Oem850, Oem437 };

// Decodes single-byte text to UTF-8. Every byte has a character: the five bytes Windows-1252
// leaves undefined become the C1 controls of the same value, so any file round-trips.
std::string toUtf8(std::string_view bytes, CodePage page);

// Encodes UTF-8 to the code page; characters the page lacks, and bytes that are not valid
// UTF-8, become `substitute`.
std::string fromUtf8(std::string_view utf8, CodePage page, char substitute = '?');

bool isValidUtf8(std::string_view text);

// Compares UTF-8 names the way the host's file system and profiles do: ASCII letters and the
// accented Latin-1 letters (À-Þ and à-þ) match whatever their case.
bool equalsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace platform
