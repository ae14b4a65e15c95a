#pragma once

#include "cte/model/cte.h"
#include "cte/xml/xml_reader.h"

namespace cte::xml {

// Reads the text of one CT-e or CT-e OS (signed, or processed with its protocol) into the
// model: every element the writer makes goes back into the field it was written from. The
// reader is tolerant: a missing group leaves its fields untouched, a missing field gives its
// empty value, an unknown code the first member of its enumeration.
class CTeR {
  public:
    explicit CTeR(model::CTe& cte) : cte_(cte) {}

    // The text to read: set it with setArquivo or CarregarArquivo before LerXml.
    Leitor leitor;

    // Raises std::runtime_error "Não encontrei o atributo: Id" (or ": versao") when infCte
    // lacks them, and the scanner's conversion error for a date or time that is not one.
    bool LerXml();

  private:
    model::CTe& cte_;
};

}  // namespace cte::xml
