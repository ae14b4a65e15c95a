#pragma once

#include "cte/model/conhecimentos.h"

namespace dacte {

// The document as its XML holds it (what was signed and sent, and what a reprint reads back
// from the stored file), so the DACTE printed at emission and at reprint say the same. The
// protocol the component holds completes an XML written before it; a document without XML,
// or whose XML cannot be read, is taken as it is.
cte::model::CTe documentoDoXml(const cte::model::Conhecimento& conhecimento);

// The same for each document of a list, in its order.
cte::model::Conhecimentos documentosDoXml(const cte::model::Conhecimentos& lista);

}  // namespace dacte
