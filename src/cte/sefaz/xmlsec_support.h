#pragma once

#include <libxml/tree.h>

#include <memory>
#include <string_view>

namespace cte::sefaz {

// xmlsec with its OpenSSL back end, started once per process (DFeException when it cannot).
void IniciarXmlSec();

struct LiberarDocXml {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using DocXml = std::unique_ptr<xmlDoc, LiberarDocXml>;

// The text as a DOM without network access or messages on the terminal; null when it does
// not parse. The attributes named `atributoId` become XML IDs, so "#id" references resolve
// without a DTD.
DocXml LerDocumentoComIds(std::string_view xml, std::string_view atributoId);

}  // namespace cte::sefaz
