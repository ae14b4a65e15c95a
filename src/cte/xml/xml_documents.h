#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cte::xml {

inline constexpr std::string_view kDeclaracaoUtf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// The first 50 characters hold encoding="utf-8", whatever the case.
bool DeclaraUtf8(std::string_view texto);

// Text, possibly holding several CT-e (or CT-e OS) one after the other, signed or processed,
// cut into one text per document, in order. Bytes that are not UTF-8 are read as
// Windows-1252; a text declaring UTF-8 loses its declaration. A processed document runs to
// the end of its wrapper ("cteProc", "procCTe"; "cteOSProc", "procCTeOS") only when no other
// document closes before the wrapper does, so a bare CT-e followed by a processed one stays
// two documents. Closing tags count with a namespace prefix too ("</cte:CTe>"). A text with
// no closing document tag gives none.
std::vector<std::string> SepararDocumentos(std::string_view bytes);

// What a loaded CT-e keeps of one document and the text its scanner reads.
struct DocumentoCarregado {
    std::string XMLOriginal;  // UTF-8 with the UTF-8 declaration
    std::string XMLAssinado;  // the same text when the document carries a signature, else empty
    std::string textoLeitor;  // entities of characters and accented letters decoded
};

// Without a UTF-8 declaration the document gets one in place of any other it carries, so that
// the kept text never holds two.
DocumentoCarregado PrepararDocumento(std::string_view documento);

}  // namespace cte::xml
