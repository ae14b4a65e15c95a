#pragma once

#include <cstdint>

#include "cte/model/cte.h"
#include "cte/sefaz/evento_cte.h"
#include "platform/date_time.h"
#include "run/execucao.h"

// Operation 12: the prior declaration (EPEC) of a CT-e issued while its authoriser is out of
// reach, sent to the contingency authoriser.
namespace operations {

inline constexpr const char* kJustificativaEPEC = " Problemas de conexao com a internet";
inline constexpr int kEPECRegistrado = 136;

// The event lot: `agora` as "yymmddhhmm" read as a number. Ten digits do not fit 32 bits.
std::int64_t LoteEPEC(platform::TDateTime agora);

// The EPEC of a built CT-e, dated `agora`: its key and emitter, the taker (one of the four
// parties or the other taker) with its state and registration, the ICMS, service and cargo
// values, the modal and the route, as the authority will find them in the CT-e sent later.
cte::sefaz::InfEvento EventoEPEC(const cte::model::CTe& cte, platform::TDateTime agora);

// The whole operation on the run's bill: the CT-e built, signed and saved in "CTe/XML/", its
// EPEC written beside it as key + "-ped-epec.xml" and sent; the outcome goes to the memo.
void EnviarEPEC_CTe(run::Execucao& execucao);

}  // namespace operations
