#pragma once

#include "cte/builders/contexto_construcao.h"
#include "cte/model/cte.h"

// The identification (ide) of a CT-e: numbering, dates, form of emission, service. The model 57
// taker is filled by preencherTomador.
namespace cte::builders {

inline constexpr const char* kNaturezaOperacao = "Prestacao de servico de transporte";

// The service type of the bill (TIPOSERV), 0 when blank; a value that is no number is -1.
int tipoServicoDaLinha(const db::ResultSet& linha);

void preencherIde(ContextoConstrucao& contexto, model::Ide& ide);

// ide of a CT-e OS (model 67): no taker groups, retira or globalised flag; the service type from
// TPSERV and the taker's registration indicator from the recipient's contributor flag.
void preencherIdeOS(ContextoConstrucao& contexto, model::Ide& ide);

// A CT-e OS starts and ends where the postal codes CEP_ORIG and CEP_DEST are; a code SICEP does
// not know leaves that end empty.
void preencherInicioFimPeloCep(ContextoConstrucao& contexto, model::Ide& ide);

// The form of emission: series 900 and up is SCAN, then the FS-DA contingency flag, then
// TIPO_EMIS. Sets ide.tpEmis and the component's form of emission (dhCont, xJust for FS-DA).
void decidirFormaEmissao(ContextoConstrucao& contexto, model::Ide& ide);

// When the CT-e was issued: for the consultations (operations 2 and 3) the authorisation time
// of its registration when there is one, otherwise DATA_CRT with HORA_GER.
platform::TDateTime dataHoraEmissao(ContextoConstrucao& contexto);

}  // namespace cte::builders
