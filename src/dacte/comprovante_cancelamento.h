#pragma once

#include <string>

#include "report/prepared_report.h"
#include "platform/date_time.h"

namespace dacte {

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

// The notice's PDF name: the key followed by "CAN.pdf".
std::string nomeArquivoCancelamento(const std::string& chave);

report::PreparedReport prepararComprovanteCancelamento(const ComprovanteCancelamento& dados);

}  // namespace dacte
