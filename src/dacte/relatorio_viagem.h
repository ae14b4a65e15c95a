#pragma once

#include <string>

#include "report/prepared_report.h"
#include "platform/date_time.h"

namespace dacte {

// The bill of lading's values the travel report shows.
struct RelatorioViagem {
    std::string empresa;
    std::string numeroRelatorio;
    std::string placa;
    std::string nomeOrigem;
    std::string cidadeOrigem;
    std::string nomeDestino;
    std::string cidadeDestino;
    std::string produto;
    std::string peso;
    double frete = 0;
    double freteTotal = 0;
    std::string motorista;
};

// Seven legs: the CT-e's in the first, starting `hoje`; six blank ones for the driver.
report::PreparedReport prepararRelatorioViagem(const RelatorioViagem& viagem,
                                               platform::TDateTime hoje);

}  // namespace dacte
