#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace simulador {

// One CT-e 3.00 service as its WSDL publishes it.
struct ServicoSimulado {
    std::string_view nome;       // of the endpoint table and the address: "CTeStatusServico"
    std::string_view wsdl;       // "CteStatusServico": the name space is kNsWsdl + wsdl
    std::string_view metodo;     // "cteStatusServicoCT": the action is the name space + "/" + it
    std::string_view resultado;  // "cteStatusServicoCTResult"

    std::string nameSpace() const;
    std::string acao() const;
};

// The service an address names; nothing for a name the table does not list.
std::optional<ServicoSimulado> ServicoDoEndereco(std::string_view nome);

}  // namespace simulador
