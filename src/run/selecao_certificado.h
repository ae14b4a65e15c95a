#pragma once

#include <string>
#include <vector>

#include "cte/sefaz/certificate_data.h"
#include "ui/port/message_window.h"
#include "ui/port/selection_window.h"

namespace run {

// Lets the user pick the company certificate among those the store holds (with their
// password at hand); returns its serial number, or empty when none is there or the user
// cancels — the key then stays blank and the next run asks again.
std::string escolherCertificado(const std::vector<cte::sefaz::DadosCertificado>& disponiveis,
                                const std::string& pastaCertificados, ui::SelectionWindow& selecao,
                                ui::MessageWindow& mensagens);

// The same choice among the certificates of the installation's certificate folder.
std::string escolherCertificadoDaPasta(ui::SelectionWindow& selecao, ui::MessageWindow& mensagens);

}  // namespace run
