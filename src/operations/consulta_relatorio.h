#pragma once

#include <string>
#include <string_view>

#include "cte/model/cte.h"
#include "cte/sefaz/servico_consulta.h"
#include "cte/sefaz/servico_retorno_recepcao.h"

// The texts a consultation shows, lines joined with CR LF.
namespace operations {

// " Ambiente: Produção" or " Ambiente: Homologação" without the leading blank and label.
std::string textoAmbiente(cte::model::TipoAmbiente ambiente);

// The first protocol of a receipt answer; a blank protocol when the lot brought none.
cte::model::ProcCTe primeiroProtocolo(const cte::sefaz::RetConsReciCTe& retorno);

// Report of a receipt answer on DBF: the CT-e's situation (unless the lot status is 106),
// environment, key, protocol, authorisation date-time, digest, the cancelled line when the
// registration says so, and a closing line of twenty blanks. `protocolo` is the consulted
// bill's own protocol among those of the lot.
std::string relatorioReciboDbf(const cte::sefaz::RetConsReciCTe& retorno,
                               const cte::model::ProcCTe& protocolo, bool cancelada);

// Report of a receipt answer on Firebird: the lot's status, reason, receipt (when there is
// one), environment and state, then the bill's protocol: date-time, key, number and message.
std::string relatorioReciboFirebird(const cte::sefaz::RetConsReciCTe& retorno,
                                    const cte::model::ProcCTe& protocolo);

// Report of a consultation by key; a cancelled CT-e (101) shows the cancelled line in place
// of the digest.
std::string relatorioChave(const cte::sefaz::RetConsSitCTe& retorno, std::string_view chave,
                           const cte::sefaz::ProtocoloConsulta& protocolo);

// Summary of a consultation by key of a registration: environment, application version,
// status code and description, state.
std::string resumoConsultaRegistro(const cte::sefaz::RetConsSitCTe& retorno);

}  // namespace operations
