// Decides from the bill's last answer: transmit, consult, or renew the time and transmit.
#include "operations/decisao_envio.h"

#include <charconv>

#include "platform/texto_campo.h"
#include "run/contexto_execucao.h"

namespace operations {

namespace {

bool autorizado(int codigo, db::Banco tipo) {
    const int ultimo = tipo == db::Banco::Dbf ? 103 : 104;
    return (codigo >= 100 && codigo <= ultimo) || codigo == 206;
}

}  // namespace

DecisaoEnvio decisaoEnvio(db::Banco tipo, std::string_view codigoRetorno, std::string_view recibo) {
    const std::string codigoTexto = platform::trim(codigoRetorno);
    if (tipo == db::Banco::Dbf && (codigoTexto.empty() || platform::trim(recibo).empty())) {
        return DecisaoEnvio::Transmitir;
    }
    int codigo = 0;
    const char* fim = codigoTexto.data() + codigoTexto.size();
    const auto [lido, erro] = std::from_chars(codigoTexto.data(), fim, codigo);
    if (codigoTexto.empty() || erro != std::errc() || lido != fim) {
        return DecisaoEnvio::Transmitir;
    }
    if (autorizado(codigo, tipo)) {
        return DecisaoEnvio::Consultar;
    }
    return codigo == 212 ? DecisaoEnvio::RenovarHoraETransmitir : DecisaoEnvio::Transmitir;
}

}  // namespace operations
