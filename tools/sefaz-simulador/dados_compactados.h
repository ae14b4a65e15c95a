#pragma once

#include <libxml/tree.h>

#include <optional>
#include <string>

namespace simulador {

// The document a 4.00 reception carries in cteDadosMsg, gzip-compressed and then base64 text,
// or the rejection its data area earns: 244 when it is no such text (plain XML, not base64,
// not gzip), 214 when the document inflates past the size a message may have.
struct DadosDescompactados {
    std::string xml;
    std::optional<int> rejeicao;
};

DadosDescompactados Descompactar(xmlNodePtr dadosMsg);

}  // namespace simulador
