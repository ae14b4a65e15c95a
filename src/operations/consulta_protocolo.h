#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "db/backend.h"
#include "records/consulta_registros.h"
#include "records/consultas_conhecimento.h"
#include "run/execucao.h"
#include "ui/port/janela_consulta_protocolo.h"

// Operation 15, window "Consulta Protocolo": the national portal's public consultation of a
// CT-e whose transmission was never recorded, and the authorised XML the user saved from it
// taken into the records and printed.
namespace operations {

// The portal's public consultation page, complete form.
inline constexpr const char* kPortalConsultaCTe =
    "https://www.cte.fazenda.gov.br/portal/consulta.aspx?tipoConsulta=completa&"
    "tipoConteudo=mCK/KoCqru0=";

// The key of a normal emission: the company's state and CNPJ, the bill's date, series and
// number, and characters 2 to 9 of CHAVE_CTE as numeric code.
std::string chaveDoProtocolo(std::string_view uf, std::string_view cnpj, std::string_view numero,
                             std::string_view serie,
                             const records::ConhecimentoProtocolo& conhecimento);

// The window until the user closes it; then the run ends.
void operacaoConsultaProtocolo(run::Execucao& execucao, ui::JanelaConsultaProtocolo& janela);

}  // namespace operations
