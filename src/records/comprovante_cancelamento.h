#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "db/backend.h"
#include "platform/date_time.h"

namespace records {

// One row of the cancellation notice query, with the company the notice is headed with.
struct ComprovanteCancelamento {
    std::string empresa;
    std::string cnpjEmpresa;  // digits; printed with the CNPJ mask
    std::string codigo_crt;
    std::string serie_crt;
    std::string chave;
    std::string assinat;
    std::string motivo;
    platform::TDateTime data_auto = 0;
    std::string hora_auto;
    std::string prot_cte;
    std::string prot_can;
    platform::TDateTime data_crt = 0;
    platform::TDateTime data_can = 0;
    double vr_presta = 0;
    std::string codigo_tm;
    std::string desc_tm;
    std::string remetente;  // client code + " - " + name
    std::string cnpj_cpf_rem;
    std::string destinatario;
    std::string cnpj_cpf_dest;
};

// The cancellation notice's row for one bill: its SICTEREG row (number zero-filled to 9, series
// to 3) with the bill it registers, sender, recipient and movement type. A missing client or
// movement type leaves its fields blank rather than losing the notice. Company fields are the
// caller's. Nothing when the bill has no registration joined to its SICRTC row; a database
// failure is thrown as db::Error.
std::optional<ComprovanteCancelamento> consultaComprovanteCancelamento(db::Backend& banco,
                                                                       std::string_view numero,
                                                                       std::string_view serie);

}  // namespace records
