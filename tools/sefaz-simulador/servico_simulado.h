#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace simulador {

// One CT-e service as its WSDL publishes it.
struct ServicoSimulado {
    std::string_view nome;       // of the address: "CTeStatusServico", "CTeStatusServicoV4"
    std::string_view wsdl;       // "CteStatusServico": the name space is kNsWsdl + wsdl
    std::string_view metodo;     // "cteStatusServicoCT": the action is the name space + "/" + it
    std::string_view resultado;  // "cteStatusServicoCTResult"
    std::string_view versao = "3.00";  // the layout the address speaks
    // 4.00 reception: the data area is the gzip-compressed document in base64.
    bool compactado = false;

    bool leiaute400() const { return versao == "4.00"; }

    std::string nameSpace() const;
    std::string acao() const;
};

// The service an address names; nothing for a name the table does not list.
std::optional<ServicoSimulado> ServicoDoEndereco(std::string_view nome);

}  // namespace simulador
