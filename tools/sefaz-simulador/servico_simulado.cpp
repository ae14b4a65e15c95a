// The CT-e 3.00 services the simulator answers: name space, action and result element.
#include "servico_simulado.h"

#include <array>

namespace simulador {

namespace {

constexpr std::array<ServicoSimulado, 8> kServicos{{
    {"CTeStatusServico", "CteStatusServico", "cteStatusServicoCT", "cteStatusServicoCTResult"},
    {"CTeRecepcao", "CteRecepcao", "cteRecepcaoLote", "cteRecepcaoLoteResult"},
    {"CTeRetRecepcao", "CteRetRecepcao", "cteRetRecepcao", "cteRetRecepcaoResult"},
    {"CTeRecepcaoOS", "CteRecepcaoOS", "cteOSRecepcao", "cteRecepcaoOSResult"},
    {"CTeConsultaProtocolo", "CteConsulta", "cteConsultaCT", "cteConsultaCTResult"},
    {"CTeInutilizacao", "CteInutilizacao", "cteInutilizacaoCT", "cteInutilizacaoCTResult"},
    {"RecepcaoEvento", "CteRecepcaoEvento", "cteRecepcaoEvento", "cteRecepcaoEventoResult"},
    // The contingency authorities' event service (EPEC) speaks the same WSDL.
    {"RecepcaoEventoAN", "CteRecepcaoEvento", "cteRecepcaoEvento", "cteRecepcaoEventoResult"},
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
