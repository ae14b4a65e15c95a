#pragma once

#include <libxml/tree.h>

#include <optional>
#include <string_view>

namespace simulador {

// The form rules of the data area, before its schema: a declared encoding other than UTF-8
// (402), a name space other than the CT-e's (598; the signature keeps its own), a name space
// prefix (404), formatting characters at its start or end or between its tags (599).
// `dadosMsg` is the cteDadosMsg element; nothing when the form is sound.
std::optional<int> FalhaDeForma(xmlNodePtr dadosMsg, std::string_view codificacaoDeclarada);

}  // namespace simulador
