#pragma once

#include <libxml/tree.h>

#include "documento_xml.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace simulador {

// The data area a request may carry, as the authorities publish it.
inline constexpr std::size_t kLimiteMensagem = 512 * 1024;

// The form rules of the data area, before its schema: a declared encoding other than UTF-8
// (402), a name space other than the CT-e's (598; the signature keeps its own), a name space
// prefix (404), formatting characters at its start or end or between its tags (599).
// `dadosMsg` is the cteDadosMsg element; nothing when the form is sound.
std::optional<int> FalhaDeForma(xmlNodePtr dadosMsg, std::string_view codificacaoDeclarada);

// The same rules for a data area that arrives as a document of its own (the decompressed 4.00
// reception): `texto` is what it was parsed from, whose edges the parser does not keep.
std::optional<int> FalhaDeForma(const DocumentoXml& documento, std::string_view texto);

}  // namespace simulador
