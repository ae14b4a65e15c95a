#pragma once

#include <cstdint>
#include <string>

#include "cte/model/cte.h"
#include "platform/date_time.h"

namespace cte::xml {

// The values of a CT-e the contingency key is made of. The taker is the `toma` group for
// model 67; for model 57 the `toma4` group when its CNPJ/CPF is filled, otherwise the party
// `toma3` names (sender, dispatcher, receiver, consignee).
struct DadosChaveContingencia {
    int cMunTomador = 0;  // municipality code of the taker; its first two digits are the state
    std::string UFTomador;
    std::string CNPJCPFTomador;        // punctuation is dropped
    int tpEmis = 1;                    // emission type code
    std::int64_t vTPrestCentavos = 0;  // vTPrest rounded to two decimals, in cents
    bool possuiICMS = false;           // ICMS00.vICMS is not zero
    bool possuiICMSOutraUF = false;    // ICMSOutraUF.vICMSOutraUF is not zero
    platform::TDateTime dhEmi = 0;     // only its day enters the key
};

// The 36-digit key printed on contingency forms: state(2) form(1) taker(14) value(14)
// ICMS(1) ICMS other state(1) day(2) check digit(1). A foreign taker ("EX") gives state "99"
// and fourteen zeros.
std::string GerarChaveContingencia(const DadosChaveContingencia& dados);

// The values of a built CT-e that enter its contingency key.
DadosChaveContingencia DadosChaveContingenciaDoCTe(const model::CTe& cte);

}  // namespace cte::xml
