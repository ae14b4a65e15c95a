#pragma once

#include <string>
#include <string_view>

#include "cte/model/enumerations.h"
#include "platform/date_time.h"

namespace cte::sefaz {

// Answer of the service status (retConsStatServCte; retConsStatServCTe in 4.00).
struct RetConsStatServ {
    std::string versao;
    model::TipoAmbiente tpAmb{};
    std::string verAplic;
    int cStat = 0;
    std::string xMotivo;
    int cUF = 0;
    platform::TDateTime dhRecbto = 0;
    int tMed = 0;  // seconds
    platform::TDateTime dhRetorno = 0;
    std::string xObs;
};

// consStatServCte for the environment, with the data version of the service.
std::string GerarConsStatServ(model::TipoAmbiente ambiente, std::string_view versaoDados);
// consStatServCTe 4.00: it names the state whose status is asked (cUF).
std::string GerarConsStatServ400(model::TipoAmbiente ambiente, int cUF);

// False (nothing raised) when the root element is missing or cannot be read.
bool LerRetConsStatServ(std::string_view xml, RetConsStatServ& retorno);

// xMotivo + CR LF + xObs.
std::string MensagemStatus(const RetConsStatServ& retorno);
std::string ResumoStatus(const RetConsStatServ& retorno);

// What the status answer does to the wait before the first receipt query: the authority's
// average time, in milliseconds, when the adjustment is on; the current wait otherwise.
int AguardarConsultaRetAjustado(const RetConsStatServ& retorno, bool ajustar, int atualMs);

inline constexpr std::string_view kErroStatusInoperante =
    "WebService Consulta Status serviço:\r\n- Inativo ou Inoperante tente novamente.";

}  // namespace cte::sefaz
