#pragma once

#include <cstdint>

#include "platform/code_page.h"

// The language-driver byte (offset 29 of a table header) names the code page of its text.
namespace db::dbf {

// Unknown and unmarked (0x00) tables read as Windows-1252, the host's own default.
platform::CodePage codePageForLanguageDriver(std::uint8_t languageDriver);

std::uint8_t languageDriverFor(platform::CodePage codePage);

}  // namespace db::dbf
