// The markup normaliser the reader runs first: any text comes out in one piece, and without
// comments or CDATA (whose removal may join what stood around them) what comes out is already
// normal: a second pass changes nothing, whatever shortcuts the first one took.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "cte/xml/xml_reader_markup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view texto(reinterpret_cast<const char*>(data), size);
    const std::string uma = cte::xml::NormalizarMarcacao(texto);
    if (texto.find("<!") == std::string_view::npos && cte::xml::NormalizarMarcacao(uma) != uma) {
        __builtin_trap();
    }
    return 0;
}
