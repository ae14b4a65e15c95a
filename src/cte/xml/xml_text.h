#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace cte::xml {

// Drops every character up to the space (controls included) from both ends, as the host's
// tools trim.
std::string_view Aparar(std::string_view texto);

// Where `alvo` first occurs in `texto` from `desde` on, ASCII letters matched without regard to
// case; npos when it does not (or when `alvo` is empty).
std::size_t ProcurarSemCaixa(std::string_view texto, std::string_view alvo, std::size_t desde = 0);

// Characters of a UTF-8 text; a byte that starts no valid sequence counts as one.
std::size_t ContarCaracteres(std::string_view utf8);

// The text of an element as the generator writes it:
// - with `retirarAcentos`, each character goes through Windows-1252 (characters it lacks
//   become "?"), accented letters lose their accent ("ã" -> "a", "Ø" -> "0", "÷" -> "/") and
//   everything outside the printable ASCII range, other than line breaks, becomes a space;
//   without it the characters are kept, but controls XML does not allow (and bytes that are
//   not UTF-8) are still replaced, so that the document stays well-formed;
// - "&", "<", ">", '"' and "'" are escaped;
// - with `retirarEspacos`, runs of spaces become one space;
// - CR LF, CR and LF become ";";
// - the result is trimmed.
std::string ProcessarTextoXML(std::string_view texto, bool retirarAcentos, bool retirarEspacos);

// The same text appended to `destino`, with no allocation when the value needs no change.
void AcrescentarTextoXML(std::string& destino, std::string_view texto, bool retirarAcentos,
                         bool retirarEspacos);

// The reader's decoding of a text value: "&amp;", "&lt;", "&gt;", "&quot;", "&#39;" and the
// numeric references ("&#x..;" hexadecimal, "&#..;" decimal) become their characters in one pass
// (so "&amp;lt;" gives
// "&lt;"), then the result is trimmed. A reference that names no character is kept as text.
std::string DecodificarEntidades(std::string_view texto);

// The decoding of a whole stored document before it is scanned: the five character entities
// above and the named entities of accented Portuguese letters ("&aacute;", "&Atilde;",
// "&ccedil;"...), in one pass, nothing trimmed. Text fields are decoded once more when read,
// so "&amp;lt;" in a field ends up as "<".
std::string DecodificarEntidadesDocumento(std::string_view texto);

// The text with "&", "<" and ">" escaped, nothing else touched: a value put as it is into
// element content.
std::string EscaparMarcacao(std::string_view texto);

// Appends the UTF-8 form of a Unicode code point.
void AcrescentarUtf8(std::string& destino, char32_t codigo);

}  // namespace cte::xml
