#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cte/sefaz/evento_cte.h"
#include "cte/xml/xml_generator.h"

namespace cte::sefaz {

struct EventoEscrito {
    std::string XML;  // eventoCTe, unsigned
    std::string Id;
    std::vector<std::string> alertas;
};

// eventoCTe of one event, for layout 3.00 or later (`layout300`) or 2.00, with the data
// version of the event service; a 4.00 version gives the sequence its three digits. Content
// problems become alerts; the request is still written.
EventoEscrito GerarEventoCTe(const InfEvento& evento, std::string_view versaoDados, bool layout300,
                             const xml::GeradorOpcoes& opcoes = {});

}  // namespace cte::sefaz
