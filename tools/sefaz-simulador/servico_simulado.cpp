// The CT-e services (3.00 and 4.00) the simulator answers: name space, action and result element.
#include "servico_simulado.h"

#include <array>

namespace simulador {

namespace {

constexpr std::array<ServicoSimulado, 13> kServicos{{
    {"CTeStatusServico", "CteStatusServico", "cteStatusServicoCT", "cteStatusServicoCTResult"},
    {"CTeRecepcao", "CteRecepcao", "cteRecepcaoLote", "cteRecepcaoLoteResult"},
    {"CTeRetRecepcao", "CteRetRecepcao", "cteRetRecepcao", "cteRetRecepcaoResult"},
    {"CTeRecepcaoOS", "CteRecepcaoOS", "cteOSRecepcao", "cteRecepcaoOSResult"},
    {"CTeConsultaProtocolo", "CteConsulta", "cteConsultaCT", "cteConsultaCTResult"},
    {"CTeInutilizacao", "CteInutilizacao", "cteInutilizacaoCT", "cteInutilizacaoCTResult"},
    {"RecepcaoEvento", "CteRecepcaoEvento", "cteRecepcaoEvento", "cteRecepcaoEventoResult"},
    // The contingency authorities' event service (EPEC) speaks the same WSDL.
    {"RecepcaoEventoAN", "CteRecepcaoEvento", "cteRecepcaoEvento", "cteRecepcaoEventoResult"},
    // 4.00: one address per service, its name the WSDL's; no lot, no receipt, no voiding.
    {"CTeRecepcaoSincV4", "CTeRecepcaoSincV4", "cteRecepcao", "cteRecepcaoResult", "4.00", true},
    {"CTeRecepcaoOSV4", "CTeRecepcaoOSV4", "cteRecepcaoOS", "cteRecepcaoOSResult", "4.00", true},
    {"CTeConsultaV4", "CTeConsultaV4", "cteConsultaCT", "cteConsultaCTResult", "4.00"},
    {"CTeStatusServicoV4", "CTeStatusServicoV4", "cteStatusServicoCT", "cteStatusServicoCTResult",
     "4.00"},
    {"CTeRecepcaoEventoV4", "CTeRecepcaoEventoV4", "cteRecepcaoEvento", "cteRecepcaoEventoResult",
     "4.00"},
}};

}  // namespace

std::string ServicoSimulado::nameSpace() const {
    return "http://www.portalfiscal.inf.br/cte/wsdl/" + std::string(wsdl);
}

std::string ServicoSimulado::acao() const {
    return nameSpace() + "/" + std::string(metodo);
}

std::optional<ServicoSimulado> ServicoDoEndereco(std::string_view nome) {
    for (const ServicoSimulado& servico : kServicos)
        if (servico.nome == nome)
            return servico;
    return std::nullopt;
}

}  // namespace simulador
