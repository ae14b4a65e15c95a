#pragma once

#include <string>
#include <vector>

#include "platform/date_time.h"
#include "records/carta_correcao_impressa.h"
#include "report/prepared_report.h"

namespace dacte {

using records::CartaCorrecaoImpressa;
using records::ItemCarta;
using records::ParteCarta;

// The printed letter; blank ruled rows fill what the corrections leave of its last page (never
// a page of their own).
report::PreparedReport prepararCartaCorrecao(const CartaCorrecaoImpressa& carta,
                                             platform::TDateTime agora);

// The letter's formats: postcode "13.010-100", phone "(19)3251-4400", CNPJ or CPF by length.
std::string cepDaCarta(const std::string& cep);
std::string foneDaCarta(const std::string& fone);
std::string documentoDaCarta(const std::string& cnpjCpf);

}  // namespace dacte
